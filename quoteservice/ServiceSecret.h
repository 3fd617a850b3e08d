#pragma once

#include <string>
#include <string_view>

// What the program's own service takes from its clients instead of asking the system who they are: a secret
// of 256 bits from the system's random source, as 64 hexadecimal digits, made anew at each start and held
// in memory alone. Throws FileError when the random source cannot be read.
std::string NewServiceSecret();

// Whether an Authorization header's value is "Bearer " and the secret; the secret is compared in a time
// that does not depend on where a guess goes wrong.
bool CarriesSecret(std::string_view authorization, std::string_view secret);
