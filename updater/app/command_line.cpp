/*
 * Reads the updater's words in one pass, with flags remembering what the previous words asked for.
 */
#include "updater/app/command_line.h"

namespace Corvane::Updater {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool afterSeparator = false, expectSku = false, expectServer = false;
    for (const std::string& argument : arguments) {
        // Pending values are tested before option words, so '--product-sku --' makes '--' the SKU
        // and starts no relaunch part.
        if (afterSeparator) {
            line.relaunch.push_back(argument);
        } else if (expectSku) {
            line.sku = argument;
            expectSku = false;
        } else if (expectServer) {
            line.server = argument;
            expectServer = false;
        } else if (argument == "--product-sku") {
            expectSku = true;
        } else if (argument == "--server") {
            expectServer = true;
        } else if (argument == "--") {
            afterSeparator = true;
        }
    }
    // expectSku is still set when the last word was '--product-sku', which makes the line unusable
    // even if an earlier SKU was read.
    line.usable = !expectSku && !line.sku.empty();
    return line;
}

void PrintUsage(std::ostream& out) {
    out << "Usage: updater --product-sku SKU [-- RELAUNCH_ARG [RELAUNCH_ARG ...]]" << std::endl;
    out << "Example: updater --product-sku myproduct -- \"/Application/Corvane/My Product.app\" myarg1 myarg2"
        << std::endl;
}

}  // namespace Corvane::Updater
