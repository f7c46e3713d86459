/*
 * Fixed identity strings; kAppIdentifier also names the key store's secret entries.
 */
#pragma once

namespace tarn {

inline constexpr const char* kProductName = "Tarn";
inline constexpr const char* kVersion = "0.2.0";
inline constexpr const char* kAppIdentifier = "app.tarn.desktop";

}  // namespace tarn
