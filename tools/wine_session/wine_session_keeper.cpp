// Holds the build folder's Wine session (the Wine server, Wine's services
// and the desktop's explorer) while its commands run. tools/wineenv starts
// it for the first user with no descriptor of any command's: a Wine process
// that starts that session hands it its own standard error, so a test that
// happened to start it would keep its output open, and its caller waiting,
// until the whole session ended. It ends with the Wine server.
//   wine_session_keeper READY_FILE    (the file is made once the desktop runs)

#include <windows.h>

int main(int argc, char** argv) {
    GetDesktopWindow();  // the first desktop call starts the desktop's explorer
    if (argc > 1) {
        HANDLE ready = CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (ready == INVALID_HANDLE_VALUE) return 1;
        CloseHandle(ready);
    }
    Sleep(INFINITE);
}
