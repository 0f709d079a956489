#pragma once

#include "core/shell/Settings.h"

// The databases hold clients' personal data and the settings file may hold the server
// password: what the programs create is for their user alone.

// Folders the programs create from now on are 0700, files 0600.
void MakeNewFilesPrivate();
// True when the settings file holds a database password and other users of the machine can
// read it.
bool SettingsFileExposed(const AppSettings& settings);
// What the program tells the user about such a file, in Italian.
QString SettingsFileExposedMessage();
