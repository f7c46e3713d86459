#pragma once

#include <memory>

#include "sign_in/sign_in_window.h"

namespace tarn::platform::gtk {

// The sign-in window (label `auth`): one at a time, owned by the main window, showing an
// outside page in a web view of its own that has no route to the bridge and no key. Its
// functions may be called from any thread; each does its work on the main thread.
std::shared_ptr<sign_in::SignInWindow> sign_in_window();

}  // namespace tarn::platform::gtk
