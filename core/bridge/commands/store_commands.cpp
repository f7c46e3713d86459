/*
 * Registers the commands for each repository's stored chats, the update check and opening the
 * author's site. Only chats_save does work while decoding: it takes a save number on the
 * dispatching thread, which save_chats receives with the data.
 */
#include "bridge/answer.h"
#include "bridge/commands/command_areas.h"
#include "store/author_site.h"
#include "store/chats.h"
#include "store/update_check.h"

namespace tarn {

void register_store_commands(Dispatcher& d) {
  d.add("chats_load", [](ArgReader& a) -> CommandBody {
    auto repo = a.string("repo");
    return [=] { return answer(store::load_chats(repo)); };
  });
  d.add("chats_save", [](ArgReader& a) -> CommandBody {
    auto repo = a.string("repo");
    auto data = a.string("data");
    // Numbered as the call arrives, not as its worker gets to run.
    const auto number = store::next_save_number();
    return [=] { return answer(store::save_chats(repo, data, number)); };
  });
  d.add("check_for_update", [](ArgReader&) -> CommandBody {
    // The release info address is fetched inside the body, so on the worker; the command itself
    // reads no arguments.
    return [] { return answer(store::check_for_update(store::release_info_url())); };
  });
  d.add("open_author_site", [](ArgReader&) -> CommandBody {
    return [] { return answer(store::open_author_site()); };
  });
}

}  // namespace tarn
