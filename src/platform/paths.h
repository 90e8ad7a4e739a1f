// File names as this platform sees them, and the data folder that ships with the program.
#ifndef QUORBEL_PLATFORM_PATHS_H_
#define QUORBEL_PLATFORM_PATHS_H_

#include <string>
#include <string_view>

namespace quorbel {

/// `name` with every "\" turned into "/": names keep the Windows separator in settings and
/// messages, and are converted only where a file is opened.
std::string NativeName(std::string_view name);

/// True when `name` (as typed) names an existing regular file, or a link to one.
bool IsRegularFile(std::string_view name);

/// True when `a` and `b` (as typed) name one file: the same device and inode when both exist,
/// so that links and spellings such as "./x" count; when neither exists, the same name in the
/// same folder, the file that creating either would make, where a dangling symbolic link counts
/// as the file it points to. A name whose folder cannot be looked up names no file that
/// anything could create, and is the same as nothing. A character device (/dev/null, a
/// terminal) is never the same file as anything: writing it destroys nothing another wrote.
bool SameFile(std::string_view a, std::string_view b);

/// True when the open file `fd` is the file `name` (as typed) names, a character device never.
bool IsOpenFile(int fd, std::string_view name);

/// True when `name` (native) is a symbolic link, dangling or not.
bool IsSymbolicLink(std::string_view name);

/// The name that writing `name` (as typed) creates or changes: the symbolic links of its last
/// part followed by their text, dangling ones too (their target is the file a write creates),
/// up to 40 of them; `name` (native) itself when it is no link. A link in /dev or /proc is not
/// followed: what it points to there need not be a name at all ("pipe:[...]").
std::string LinkTarget(std::string_view name);

/// True when `name` (native) is in /dev or /proc, whose entries are devices and views of
/// processes, written as they are and never replaced. Its folder's links are resolved first,
/// so that "/dev/stdout" counts as well as "../../proc/self/fd/1".
bool InSystemFolder(std::string_view name);

/// The folder part of `name` (native), with its trailing "/"; empty for a bare name.
std::string FolderOf(std::string_view name);

/// The folder that holds the shipped include files ("Node/", "Bckgrnd/", "Inc/"), without a
/// trailing "/". QUORBEL_DATA_DIR names it when set, and turns the look-up off when set but
/// empty (the result is then empty); otherwise it is "../share/quorbel" from the running
/// executable, which holds in the build tree and after installation alike.
std::string DataDir();

/// The path to open for the include file `name` (as typed): `name` itself when it exists, else
/// for a relative name the file of that name in DataDir() when that exists; empty when neither.
std::string FindInclude(std::string_view name);

/// Whether FindInclude(name) takes the file from the working directory: `name` is relative and
/// names a file there. Such a file is whatever the folder a run starts in holds.
bool IncludeFromWorkingDirectory(std::string_view name);

}  // namespace quorbel

#endif  // QUORBEL_PLATFORM_PATHS_H_
