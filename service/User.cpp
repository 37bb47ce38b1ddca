/*
 * Builds a user record, joining the picture folder and the picture's name; an empty name leaves
 * the bare folder.
 */
#include "service/User.h"

#include "service/WebParameter.h"

namespace furnish {

User::User(std::string id, std::string name, std::string phoneNo, std::string sex,
           const std::string& picturePath)
    : ID(std::move(id)),
      Name(std::move(name)),
      PhoneNo(std::move(phoneNo)),
      Sex(std::move(sex)),
      PicturePath(WebParameter::PicIP + picturePath) {}

}  // namespace furnish
