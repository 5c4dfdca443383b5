#pragma once

// 1 when a file was chosen with Load (file_name set), 0 after Cancel; on both
// exits file_path = current directory + "/" + file_name.
int choose_file();
