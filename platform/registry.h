// The registry store: a small text file in the user directory ("registry.txt")
// holding the values the game keeps under registry keys, such as
// "HKEY_CURRENT_USER\Software\KORVANE". A key exists when the file has it.
// Key and value names compare case-insensitively. A missing or damaged file is
// a first start: damaged lines are dropped (and logged), never fatal.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

inline constexpr const char* kRegistryFile = "registry.txt";

bool reg_key_exists(std::string_view key);
// Creates the key (and saves the store). false when the store cannot be written.
bool reg_create_key(std::string_view key);
std::optional<uint32_t> reg_get_dword(std::string_view key, std::string_view name);
std::optional<std::string> reg_get_string(std::string_view key, std::string_view name);
// Setting a value creates its key. false when the store cannot be written.
bool reg_set_dword(std::string_view key, std::string_view name, uint32_t value);
bool reg_set_string(std::string_view key, std::string_view name, std::string_view value);

// Forget the cached store (it is read again at the next access).
void reg_reload();

}  // namespace plat
