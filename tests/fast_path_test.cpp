// Runs the program and its straightforward stdio build (getc, sscanf, printf) on one large
// generated file, with and without the echo switch, and compares standard output, standard
// error and exit status byte for byte. The file mixes good pairs, special coordinates, bad and
// partial lines, comments, blank lines, long lines, CR LF endings, stray bytes and a Ctrl-Z.
#include "support/process.hpp"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

class LineMaker {
  public:
    explicit LineMaker(std::uint64_t seed) : random_(seed) {}

    std::string file(int lines) {
        std::string bytes;
        for (int i = 0; i < lines; ++i) {
            bytes += line();
            bytes += below(10) < 3 ? "\r\n" : "\n";
        }
        // A last line without a newline, then a Ctrl-Z and bytes that must never be read.
        bytes += pair_line();
        bytes += '\x1a';
        bytes += "000000N 0000000E 000000N 0000000E\n";
        return bytes;
    }

  private:
    unsigned below(unsigned n) { return static_cast<unsigned>(random_() % n); }

    template <std::size_t n> const char* pick(const char* const (&choices)[n]) {
        return choices[below(n)];
    }

    std::string coordinate(int degree_digits, unsigned max_degrees, const char* hemispheres) {
        char text[16];
        std::snprintf(text, sizeof text, "%0*u%02u%02u%c", degree_digits, below(max_degrees + 1),
                      below(100), below(100), hemispheres[below(4)]);
        return text;
    }

    // Random angles, minutes and seconds up to 99, either case, some beyond the bounds.
    std::string pair_line() {
        return coordinate(2, 90, "NSns") + " " + coordinate(3, 180, "EWew") + " " +
               coordinate(2, 90, "NSns") + " " + coordinate(3, 180, "EWew");
    }

    // Poles, the 180-degree meridian, the equator, negative zero, antipodes.
    std::string special_line() {
        static const char* const latitudes[] = {"900000N", "900000S", "000000N", "000000S",
                                                "895959N", "300000S", "300000N", "000046N",
                                                "450000S", "100000N", "200000N", "905959N"};
        static const char* const longitudes[] = {"0000000E", "0000000W", "1800000E", "1800000W",
                                                 "1795959E", "1790000W", "0100000E", "1000000W",
                                                 "0000061E", "0000101E", "1800001E", "0900000E"};
        return std::string(pick(latitudes)) + " " + pick(longitudes) + " " + pick(latitudes) + " " +
               pick(longitudes);
    }

    std::string blanks(unsigned most) {
        static const char* const kinds[] = {" ", " ", " ", "\t", "\v", "\f", "\r"};
        std::string out;
        for (unsigned n = below(most) + 1; n > 0; --n) {
            out += pick(kinds);
        }
        return out;
    }

    std::string token_soup(unsigned length) {
        static const char alphabet[] = "0123456789NSEWnsew:aZ/.-\x80\x82\x85\xa4\xe1\xff \t";
        std::string out;
        for (unsigned i = 0; i < length; ++i) {
            out += alphabet[below(sizeof alphabet - 1)];
        }
        return out;
    }

    std::string line() {
        const unsigned kind = below(100);
        if (kind < 45) {
            return pair_line();
        }
        if (kind < 55) {
            return special_line();
        }
        if (kind < 63) {
            // Odd spacing, leading blanks and tokens after the fourth.
            std::string out = below(2) == 0 ? blanks(3) : "";
            const std::string pair = pair_line();
            for (const char c : pair) {
                out += c == ' ' ? blanks(4) : std::string(1, c);
            }
            return out + (below(2) == 0 ? blanks(2) + token_soup(below(20)) : "");
        }
        if (kind < 72) {
            return token_soup(below(45));
        }
        if (kind < 75) {
            // Partial lines.
            std::string out = pair_line();
            out.resize(below(static_cast<unsigned>(out.size())));
            return out;
        }
        if (kind < 78) {
            // A token one character too long: its rest becomes the next token.
            std::string out = pair_line();
            const unsigned at = below(static_cast<unsigned>(out.size()));
            out.insert(at, 1, out[at] == ' ' ? 'N' : out[at]);
            return out;
        }
        if (kind < 83) {
            return (below(2) == 0 ? "" : blanks(2)) + ":" + token_soup(below(60));
        }
        if (kind < 88) {
            return below(2) == 0 ? "" : blanks(5);
        }
        if (kind < 93) {
            // Longer than one 159-character piece: the rest reads as lines of their own.
            std::string out;
            while (out.size() < 150 + below(400)) {
                out += below(3) == 0 ? special_line() : pair_line();
                out += blanks(2);
            }
            return out;
        }
        if (kind < 96) {
            std::string out = pair_line();
            out[below(static_cast<unsigned>(out.size()))] = '\0';
            return out;
        }
        std::string out = pair_line();
        out.insert(below(static_cast<unsigned>(out.size())), 1, '\r');
        return out;
    }

    std::mt19937_64 random_;
};

struct Run {
    int status = -1;
    std::string out;
    std::string err;
};

Run run(const std::string& program, const std::filesystem::path& dir,
        const std::vector<std::string>& args) {
    const auto out_path = dir / "stdout";
    const auto err_path = dir / "stderr";
    test_support::Spawn spawn;
    spawn.argv = {program};
    spawn.argv.insert(spawn.argv.end(), args.begin(), args.end());
    spawn.dir = dir.string();
    spawn.out = test_support::open_for_writing(out_path.string());
    spawn.err = test_support::open_for_writing(err_path.string());
    const pid_t pid = test_support::spawn(spawn);
    close(spawn.out);
    close(spawn.err);
    Run result;
    result.status = test_support::wait_for(pid);
    result.out = test_support::read_file(out_path);
    result.err = test_support::read_file(err_path);
    return result;
}

std::size_t first_difference(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) {
        ++i;
    }
    return i;
}

bool same(const char* what, const std::string& fast, const std::string& plain) {
    if (fast == plain) {
        return true;
    }
    const std::size_t at = first_difference(fast, plain);
    const std::size_t from = at < 80 ? 0 : at - 80;
    std::cout << "FAILED " << what << ": " << fast.size() << " bytes, the stdio build "
              << plain.size() << "; first difference at byte " << at << "\n  fast:  \""
              << fast.substr(from, 160) << "\"\n  stdio: \"" << plain.substr(from, 160) << "\"\n";
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: fast_path_test PROGRAM PLAIN_PROGRAM\n";
        return 2;
    }
    const std::string fast = std::filesystem::absolute(argv[1]).string();
    const std::string plain = std::filesystem::absolute(argv[2]).string();
    // Two copies of one build would agree whatever either path does.
    if (test_support::read_file(fast) == test_support::read_file(plain)) {
        std::cerr << "fast_path_test: " << fast << " and " << plain
                  << " are the same build; nothing would be compared\n";
        return 2;
    }
    const auto dir =
        std::filesystem::temp_directory_path() / ("tarvek-fast-path-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "pairs.txt", std::ios::binary) << LineMaker(6).file(150000); }
    bool ok = true;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"pairs.txt"}, std::vector<std::string>{"pairs.txt", "/C"}}) {
        const Run a = run(fast, dir, args);
        const Run b = run(plain, dir, args);
        const std::string name = args.size() == 1 ? "without echo" : "with echo";
        ok = same((name + ", standard output").c_str(), a.out, b.out) && ok;
        ok = same((name + ", standard error").c_str(), a.err, b.err) && ok;
        if (a.status != b.status) {
            std::cout << "FAILED " << name << ": status " << a.status << ", the stdio build "
                      << b.status << "\n";
            ok = false;
        }
        std::cout << (ok ? "ok     " : "FAILED ") << name << ": " << a.out.size()
                  << " bytes of output, " << a.err.size() << " of errors, status " << a.status
                  << "\n";
    }
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
