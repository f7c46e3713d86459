#pragma once

#include "result.h"

namespace tarn::store {

// The maker's home page, opened from the settings page.
inline constexpr const char* kAuthorSiteUrl = "https://tarn.app/";

// Hands the home page to the desktop's default browser and does not wait for it.
Done open_author_site();

}  // namespace tarn::store
