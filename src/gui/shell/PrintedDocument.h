#pragma once

// After a document has been printed: when no PDF viewer was found to show it, tells the user
// that no PDF viewer was found and where the file is. Nothing when it was shown or not made.
void TellUnshownDocument();
