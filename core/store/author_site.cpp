/*
 * Opens the home page in the default browser, putting any launch failure's description inside a
 * sentence for the user.
 */
#include "store/author_site.h"

#include "platform/browser_launch.h"

namespace tarn::store {

Done open_author_site() {
  if (auto failed = platform::launch_default_browser(kAuthorSiteUrl))
    return Done::failure("Couldn't open the browser (" + *failed + ").");
  return done();
}

}  // namespace tarn::store
