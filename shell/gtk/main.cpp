/*
 * Builds the application description from the embedded interface and runs the shell. Any
 * std::exception is printed, and the program exits with status 101.
 */
#include <exception>
#include <iostream>

#include "assets/asset_table.hpp"
#include "core/app_description.hpp"
#include "gtk/shell_application.hpp"

int main() {
  try {
    const auto description = velmora::core::build_app_description(velmora::assets::embedded_interface());
    velmora::gtk::run_application(description);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "error while running Velmora: " << error.what() << '\n';
    return 101;
  }
}
