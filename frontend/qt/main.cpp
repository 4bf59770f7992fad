// Quill!_2: the window of Mimicbox. Command-line arguments are ignored.
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "client/dll_engine.h"
#include "client/mb_program.h"
#include "frontend/core/file_path.h"
#include "frontend/qt/form1.h"
#include "frontend/qt/single_instance.h"
#include "frontend/qt/system_microphone.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Mimicbox");
  QApplication::setDesktopFileName(MB_DESKTOP_ID);
  // A second window would load its own database and overwrite the first one's settings: a
  // later start brings the first window to the front instead.
  quill::SingleInstance instance(
      quill::WindowInstancePaths(std::getenv("XDG_RUNTIME_DIR"), std::getenv("TMPDIR"), getuid()));
  if (!instance.Claim()) return EXIT_SUCCESS;
  // Both live until the process ends: worker and engine threads may still use them.
  auto* engine = new mb::client::DllEngine;
  const quill::DeviceLister devices(mb::client::WaveDeviceNames, mb::client::WaveDefaultDeviceName,
                                    mb::client::WaveDeviceGeneration);
  auto* window = new quill::Form1(
      *engine, devices,
      quill::SettingsLocation(quill::UserDataFolder(), quill::FindProgramFolders()),
      quill::SystemMicrophones());
  QObject::connect(window, &quill::Form1::closed, &app, &QApplication::quit);
  QObject::connect(&instance, &quill::SingleInstance::raiseRequested, window, [window] {
    window->showNormal();
    window->raise();
    window->activateWindow();
  });
  window->show();
  const int status = QApplication::exec();
  // The settings were saved when the window closed. An operation may still run on worker and
  // engine threads; ending without destructors or exit handlers keeps them from touching
  // anything torn down, and no thread is waited for.
  std::fflush(nullptr);
  std::_Exit(status);
}
