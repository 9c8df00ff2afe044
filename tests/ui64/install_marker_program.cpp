// A program of the kind a driver package names as an expand-file program: it takes a moment, then
// writes "marker.txt" into its current folder, so a caller that did not wait finds no marker.
#include <chrono>
#include <fstream>
#include <thread>

int main() {
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::ofstream("marker.txt") << "expanded\n";
  return 0;
}
