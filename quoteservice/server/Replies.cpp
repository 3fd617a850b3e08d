/*
 * Reads the replies file into a map from symbol to either a fixed body or a fault mode, and looks
 * symbols up in it. Load fetches the whole file and hands the text to Parse, which works line by
 * line and throws at the first bad one, so a file is accepted entirely or not at all. An
 * unreadable file gives a FileError, bad content a ConversionError with its line number.
 */
#include "Replies.h"

#include "common/Errors.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Turns a fixed reply VALUE into the body it stands for: \t \r \n \\ are unescaped and CR LF is appended,
// unless the value ends in \c, which (as in echo) ends the output there. Throws ConversionError.
std::string ReplyBodyFromValue(std::string_view value) {
    std::string body;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            body += value[i];
            continue;
        }
        // Steps onto the character behind the backslash, so an escaped backslash is consumed as a
        // pair and cannot start another escape.
        if (++i == value.size()) {
            throw ConversionError("a reply ends in a lone backslash");
        }
        switch (value[i]) {
        case 't':
            body += '\t';
            break;
        case 'r':
            body += '\r';
            break;
        case 'n':
            body += '\n';
            break;
        case '\\':
            body += '\\';
            break;
        case 'c':
            // Returning from here skips the CR LF added at the end: "1.5" becomes five bytes,
            // "1.5\c" three.
            if (i + 1 != value.size()) {
                throw ConversionError("\\c may only end a reply");
            }
            return body;
        default:
            throw ConversionError(std::string("unknown escape \\") + value[i] + " in a reply");
        }
    }
    return body + "\r\n";
}

} // namespace

Replies Replies::Parse(std::string_view text) {
    Replies replies;
    int lineNumber = 0;
    while (!text.empty()) {
        // Counted before blank lines and # comments are skipped, so the number in an error matches
        // the line in the file.
        ++lineNumber;
        const auto end = text.find('\n');
        auto line = text.substr(0, end);
        // The last line may lack a line break; the text then becomes empty and the loop ends.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        try {
            const auto tab = line.find('\t');
            if (tab == std::string_view::npos) {
                throw ConversionError("no tab between symbol and value");
            }
            // The first tab separates; later ones belong to the value.
            const auto value = line.substr(tab + 1);
            ReplyOverride entry;
            // The mark decides before any unescaping, so a fixed body cannot begin with an
            // exclamation mark.
            if (value.starts_with('!')) {
                entry.fault = ParseFaultMode(value.substr(1));
            } else {
                entry.body = ReplyBodyFromValue(value);
            }
            // A later line for the same symbol replaces the earlier one.
            replies.overrides_.insert_or_assign(std::string(line.substr(0, tab)), std::move(entry));
        } catch (const ConversionError& error) {
            throw ConversionError("replies line " + std::to_string(lineNumber) + ": " + error.what());
        }
    }
    return replies;
}

Replies Replies::Load(const std::string& path) {
    if (!std::filesystem::is_regular_file(path)) {
        throw FileError("the replies file \"" + path + "\" does not exist");
    }
    std::ifstream file(path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file.is_open() || file.bad()) {
        throw FileError("cannot read the replies file \"" + path + "\"");
    }
    return Parse(text);
}

// The pointer leads into this object's map, so it must not outlive the object; null means the
// symbol has no line of its own.
const ReplyOverride* Replies::Find(const std::string& symbol) const {
    const auto found = overrides_.find(symbol);
    return found == overrides_.end() ? nullptr : &found->second;
}
