// The web page beside a world: one HTML file that shows the world in X_ITE in any web browser,
// opened straight from disk, with nothing fetched from a server or the network.
#ifndef QUORBEL_WRITER_WEBPAGE_H_
#define QUORBEL_WRITER_WEBPAGE_H_

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/types.h"
#include "platform/replacing_file.h"

namespace quorbel {

/// Above this many nodes a browser takes long to load the world of a page; the front ends say
/// so, and the page is written all the same.
constexpr std::size_t kSlowWebPageNodes = 2000;

/// The folder inside the data folder that holds the X_ITE files the page is made of.
constexpr std::string_view kWebDataFolder = "web";

/// The name of X_ITE's script, which the page loads from its own folder.
constexpr std::string_view kXiteScriptName = "x_ite.min.js";

/// The page name that goes with the world `world_name`: the same name with the extension
/// ".html" in place of the world's (or added when it has none). Both separators, "/" and "\",
/// end a folder name.
std::string WebPageNameFor(std::string_view world_name);

/// The page's one line of help, as HTML: the mouse controls of a world written with `Settings`.
std::string WebPageHelp(const TGenSettings& Settings);

/// Fails with PlatformError, before anything is written, when the page Settings.WebPageName
/// (not empty) would destroy another file of the run: the description (when
/// `description_is_file`), the echo "debug.txt", the world, or X_ITE's script beside the page;
/// when that script would overwrite the description, the echo or the world, or a file of its
/// name that is not the script the page needs (read from the data folder DataDir()); or when
/// the world cannot be read back once written (a device or a pipe).
void CheckWebPageName(const TGenSettings& Settings, bool description_is_file);

/// Writes the page `page_name` showing the world `world` (the text of the world file
/// `world_name`, whose last part becomes the page's title) above the line `help` (HTML), made from
/// the X_ITE files in `data_dir`/web, and copies X_ITE's script beside the page unless an identical
/// file is there already. Whether another file of the script's name may be replaced is the run's
/// question, asked once by CheckWebPageName before anything is written. Every file needed is
/// read before anything is written: a missing one throws PlatformError naming it, and leaves any
/// earlier page as it was. Both files take the place of earlier ones only once written in full.
/// `place_world`, when given, is called once the page is written in full and before it goes in
/// place: a run puts its world in place there, so that the page, which shows that world, comes
/// last, and a run stopped on the way never leaves a new page beside an old world.
void WriteWebPage(const std::string& page_name, const std::string& world_name,
                  std::string_view world, std::string_view help, const std::string& data_dir,
                  const std::function<void()>& place_world = {});

/// WriteWebPage for the world of a run, written in full to `world` but not yet in place: writes
/// the page Settings.WebPageName from the data folder DataDir(), then puts the world in place
/// and the page last. A failure before leaves both earlier files as they were.
void WriteWebPageOfWorld(const TGenSettings& Settings, ReplacingFile& world);

}  // namespace quorbel

#endif  // QUORBEL_WRITER_WEBPAGE_H_
