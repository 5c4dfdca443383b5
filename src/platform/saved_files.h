#pragma once
// Files the editor has just saved completely (File Save, Save Buffer). A
// platform that hands saved files on to the user sets the hook: in a browser
// tab each one is offered as a download. Without a hook nothing happens.

#include <string>

using SavedFileHook = void (*)(const std::string& path);

void set_saved_file_hook(SavedFileHook hook);
// Called by the saving code once the file stands complete under its name.
void saved_file_written(const std::string& path);
