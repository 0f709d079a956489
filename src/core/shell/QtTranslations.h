#pragma once

// Qt's own texts in Italian: the print and open-file dialogs, the buttons of the system's
// dialogs and the command line's help, from the translations Debian ships in
// qt6-translations-l10n. For the application that runs now; false when they are not installed.
bool InstallItalianQtTranslations();
