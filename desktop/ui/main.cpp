// The program's entry point.
#include "desktop/ui/window/launch.hpp"

int main(int argc, char** argv) {
  return korvel::desktop::desktop_main(argc, argv);
}
