#pragma once
// A configured string that is never written out: `dump` and every other writer see a mask.
#include <string>

namespace Meta::Ads {

struct SecretText {
    std::string value;
};

}  // namespace Meta::Ads
