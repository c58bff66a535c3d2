/*
 * Build-step entry point: generates the asset-table source from the interface build folder and
 * writes it only when it changed, exiting with 2 on a wrong argument count, 1 on any
 * std::exception and 0 otherwise.
 */
#include <iostream>

#include "assets/table_generator.hpp"

// Build step: embed-interface <interface build output folder> <generated source>
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " <ui dist folder> <output .cpp>\n";
    return 2;
  }
  try {
    velmora::assets::write_if_changed(argv[2], velmora::assets::generate_table_source(argv[1]));
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "embed-interface: " << e.what() << '\n';
    return 1;
  }
}
