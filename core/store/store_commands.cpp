/*
 * Registers the store commands with the dispatcher. Each handler reads its arguments from the
 * ArgReader when the call arrives and returns a body that does the work later. The body captures
 * repo and data by value, so it does not depend on the reader once it runs.
 */
#include "bridge/dispatcher.h"
#include "platform/browser_launch.h"
#include "store/chats.h"
#include "store/update_check.h"

namespace tarn {
namespace {

// The maker's home page, opened from the settings page.
constexpr const char* kAuthorSiteUrl = "https://tarn.app/";

}  // namespace

void register_store_commands(Dispatcher& d) {
  d.add("chats_load", [](ArgReader& a) -> CommandBody {
    auto repo = a.string("repo");
    return [repo] {
      auto loaded = store::load_chats(repo);
      if (!loaded) return Outcome::failure(loaded.error());
      // An absent conversation file answers JSON null; stored text goes back as a JSON string,
      // unparsed.
      return Outcome::success(*loaded ? nlohmann::json(**loaded) : nlohmann::json(nullptr));
    };
  });
  d.add("chats_save", [](ArgReader& a) -> CommandBody {
    auto repo = a.string("repo");
    auto data = a.string("data");
    // Numbered as the call arrives, not as its worker gets to run.
    const auto number = store::next_save_number();
    return [repo, data, number] {
      auto failed = store::save_chats(repo, data, number);
      return failed ? Outcome::failure(*failed) : Outcome::success();
    };
  });
  d.add("check_for_update", [](ArgReader&) -> CommandBody {
    return [] {
      // The address is chosen each time the body runs, and failures come back as the sentences
      // check_for_update builds.
      auto checked = store::check_for_update(store::release_info_url());
      return checked ? Outcome::success(std::move(*checked)) : Outcome::failure(checked.error());
    };
  });
  d.add("open_author_site", [](ArgReader&) -> CommandBody {
    return [] {
      auto failed = platform::launch_default_browser(kAuthorSiteUrl);
      return failed ? Outcome::failure("Couldn't open the browser (" + *failed + ").") : Outcome::success();
    };
  });
}

}  // namespace tarn
