/*
 * Hands out the stored resources folder by value, logging an error on each call while it is empty.
 */
#include "updater/resources_folder.h"

#include "log/clog.h"

namespace Corvane {

std::string Resources::GetFolder() const {
    if (folder_.empty())
        ostinar::CSingleton<ostinar::CLog>::GetInstance()->Error("description",
                                                                 "Resources Folder not yet defined");
    return folder_;
}

}  // namespace Corvane
