#pragma once

#include <string>

namespace furnish {

// The signed-in user, as the service describes them. Every field is the service's text.
struct User {
    std::string ID;
    std::string Name;
    std::string PhoneNo;  // also the account name the plan operations send
    std::string Sex;
    std::string PicturePath;  // full avatar address: the picture folder and the picture's name

    User() = default;
    // `picturePath` is the picture's name as the service returns it.
    User(std::string id, std::string name, std::string phoneNo, std::string sex,
         const std::string& picturePath);
};

}  // namespace furnish
