#pragma once

// Cases about file permissions must meet them, and root reads and writes any file whatever its
// permissions. Run as root, this runs the current test case again, alone, in a child process of
// the same test program as the unprivileged user nobody, and checks that it passed there; it
// returns true and the caller returns at once. Run as any other user it returns false and the
// case goes on in this process.
bool RanAsUnprivilegedUser();
