#pragma once
// Where the system puts a file when a path is opened, also for a file that does not exist yet:
// the deepest existing folder of the path as the system reaches it (absolute, every link
// followed, each ".." taken after the link before it, as the system takes it), then the rest of
// the path's components as written. A path that leads to an existing file gives that file's
// canonical path; a link that leads nowhere stands for the file a write through it makes.
//   "a/lk/../x.tsv" with "a/lk" a link to "other/sub" is "other/x.tsv", never "a/x.tsv": cleaning
//   ".." as text before the link is followed would put a file's lock, temporary file or private
//   folder in another folder than the file, and on another file system the final rename fails.
// A relative path is taken from the working folder. The result never ends in "/" (but "/").
#include <QString>

class CResolvedPath {
public:
    static QString Of(const QString& path);
    // The folder the file lies in, as resolved.
    static QString FolderOf(const QString& path);
};
