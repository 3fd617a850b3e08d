/*
 * Turns the command line into a ServerOptions and holds the usage text. The arguments are walked
 * once from left to right: flags without a value come first in the loop, and other names take the
 * argument behind them as their value. Numbers and fault modes go through the parsers shared with
 * the replies file, and the rule about listening beyond loopback waits until all options are
 * known. Bad input ends in a ConversionError.
 */
#include "Options.h"

#include "common/Errors.h"

// The defaults for port, address and seed are repeated here by hand from ServerOptions, so a
// change there needs one here too.
const char* const UsageText =
    "usage: quote-server [options]\n"
    "  --port N              port to listen on (default 8765; 0 picks a free one)\n"
    "  --bind ADDR           IPv4 address to listen on (default 127.0.0.1); another address than\n"
    "                        loopback needs --source, so nobody gets demo prices unlabelled by default\n"
    "  --source live|demo    where quotes come from: the chart endpoint, or a seeded random walk\n"
    "                        (default demo)\n"
    "  --chart-url URL       the chart endpoint's base address (default PELLORY_CHART_URL, else\n"
    "                        https://query1.finance.yahoo.com/v8/finance/chart/)\n"
    "  --seed N              seed of the prices' random walks (default 1)\n"
    "  --delay MS            wait before answering every quote request\n"
    "  --fault MODE          answer every quote request with a fault:\n"
    "                        hang 404 500 short-body reset size:N drip:MS long-headers no-last-modified\n"
    "                        no-content-length no-blank-after-colon garbage html delay:MS\n"
    "                        cut-last-field 404-commas\n"
    "  --replies FILE        per-symbol replies, lines of SYMBOL<TAB>VALUE; VALUE is a reply line\n"
    "                        (escapes \\t \\r \\n \\\\; CR LF is appended unless it ends in \\c) or !MODE;\n"
    "                        a symbol's line takes the place of --fault for that symbol\n"
    "  --lifetime SECONDS    exit by itself after that long\n"
    "  --stop-on-stdin-eof   exit when standard input reaches its end\n"
    "The first line on standard output is \"listening on ADDR:PORT\".\n"
    "GET /stats counts the quote requests; GET /stats/reset zeros the counts.\n";

namespace {

bool IsLoopback(const std::string& address) {
    return address.starts_with("127.");
}

} // namespace

ServerOptions ParseOptions(const std::vector<std::string>& arguments) {
    ServerOptions options;
    bool sourceGiven = false;
    // A repeated option overwrites its earlier value, so "--port 8000 --port 9000" listens on
    // 9000.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto& name = arguments[i];
        if (name == "--stop-on-stdin-eof") {
            options.stopOnStdinEof = true;
            continue;
        }
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        // The names below need a value, and the last argument has none behind it: a final "--port"
        // reports the missing value, a final "port" an unknown argument.
        if (i + 1 == arguments.size()) {
            throw ConversionError(name.starts_with("--") ? name + " needs a value"
                                                         : "unknown argument " + name);
        }
        // Moves past the value, so it is not read as an option itself: in "--seed --help" the text
        // "--help" is the seed, and is refused as a number.
        const auto& value = arguments[++i];
        if (name == "--port") {
            options.port = static_cast<std::uint16_t>(ParseBoundedNumber(value, 65535, "--port"));
        } else if (name == "--bind") {
            options.bindAddress = value;
        } else if (name == "--seed") {
            options.seed = ParseBoundedNumber(value, UINT64_MAX, "--seed");
        } else if (name == "--delay") {
            options.delay = std::chrono::milliseconds(ParseBoundedNumber(value, 3'600'000, "--delay"));
        } else if (name == "--fault") {
            options.fault = ParseFaultMode(value);
        } else if (name == "--source") {
            if (!IsKnownSourceName(value)) {
                throw ConversionError("--source is live or demo, not \"" + value + "\"");
            }
            options.source.name = value;
            sourceGiven = true;
        } else if (name == "--chart-url") {
            options.source.chartUrl = value;
        } else if (name == "--replies") {
            options.repliesFile = value;
        } else if (name == "--lifetime") {
            // The upper limit is 365 days in seconds. The number parser accepts 0, which is why
            // zero is refused separately below.
            const auto seconds = ParseBoundedNumber(value, 31'536'000, "--lifetime");
            if (seconds == 0) {
                throw ConversionError("--lifetime must be at least 1 second");
            }
            options.lifetime = std::chrono::seconds(seconds);
        } else {
            throw ConversionError("unknown argument " + name);
        }
    }
    if (!IsLoopback(options.bindAddress) && !sourceGiven && !options.help) {
        throw ConversionError("--bind " + options.bindAddress + " needs --source live or --source demo");
    }
    return options;
}
