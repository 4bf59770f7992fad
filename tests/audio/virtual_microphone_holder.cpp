// Holds a virtual microphone until killed, for the test of what a killed run leaves behind:
// prints "ready" once it exists, or the reason it could not be made (and exits 1).
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/wave/virtual_microphone.h"

int main() {
  mb::wave::VirtualMicrophone::Failure failure;
  std::string reason;
  const auto microphone = mb::wave::VirtualMicrophone::Create(failure, reason);
  if (!microphone) {
    std::printf("%s\n", reason.c_str());
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) pause();
}
