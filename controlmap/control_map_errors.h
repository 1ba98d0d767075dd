#pragma once
// What the repository throws when a configuration cannot be added, removed or
// saved; the learn menu shows the message in an alert.

#include <stdexcept>

namespace ostinar {

class ControlMapAlreadyExists : public std::runtime_error {
public:
    ControlMapAlreadyExists() : std::runtime_error("could not add configuration, already exists") {}
};

class ControlMapNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A name that cannot be a file of its own in the control folder.
class ControlMapInvalidName : public std::runtime_error {
public:
    ControlMapInvalidName() : std::runtime_error("could not add configuration, invalid name") {}
};

// No id can be made sure of: the control folder cannot be locked or take the
// id's reservation (a full or read-only disk), so a configuration made now
// could share its id with another process's.
class ControlMapNoFreeId : public std::runtime_error {
public:
    ControlMapNoFreeId()
        : std::runtime_error("could not add configuration, no id can be reserved in the control folder") {}
};

}  // namespace ostinar
