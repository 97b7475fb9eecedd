// Whether two paths name one file.
#pragma once

// True when `a` and `b` both name existing files and they are the same file
// (the same device and inode, whatever the spelling or links); false when
// either does not exist or cannot be examined.
bool same_file(const char* a, const char* b);
