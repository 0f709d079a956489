#pragma once

#include "core/shell/Settings.h"

#include <QString>

// The log for support: warnings and errors of the program (database failures with their number
// and what was being done, print and upload failures) in veltris.log under the user's state
// folder, kept to a few hundred kilobytes by rotation. Lines never carry a password, a password
// hash or the values of a row.
namespace SupportLog {

inline constexpr qint64 MaxFileSize = 256 * 1024;
inline constexpr int KeptFiles = 3; // veltris.log, veltris.log.1, veltris.log.2

// $XDG_STATE_HOME/veltris, by default ~/.local/state/veltris.
QString folder();
QString filePath();
// Sends warnings and errors to the log from now on, and on to the handler installed before.
// The database passwords of the settings are written as "***" should a message hold one.
void install(const AppSettings& settings);

} // namespace SupportLog
