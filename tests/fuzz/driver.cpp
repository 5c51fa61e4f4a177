// The seeded driver of the fuzz entry points: what clang's fuzzer does for hours, in a few
// seconds and without it, so that every test run (under the sanitizers, tools/test.sh) feeds
// each entry point its seed files and some thousands of inputs made from them.
//
//   fuzz_mime [folder or file]...
//
// A folder gives seed inputs (each of its files once, as it is); a file named on its own is run
// alone, as it is, and nothing else (to replay an input a failure left). The random inputs
// follow the printed seed: OVRIM_SEED=<seed> repeats a run input for input. OVRIM_FUZZ_RUNS sets
// how many (2000), OVRIM_FUZZ_SECONDS the most it takes (3; 0 no limit, for a replay whose
// failure came late on a busy machine), OVRIM_FUZZ_DUMP a file that holds each input before it
// runs, so that after a crash it holds the one that crashed.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace ovfuzz_driver {

namespace fs = std::filesystem;
using Bytes = std::string;

Bytes file_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint64_t number_from_environment(const char* name, std::uint64_t fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return fallback;
  return std::strtoull(v, nullptr, 10);
}

// Pieces that the readers give a meaning to: spliced in, they reach the paths that random bytes
// seldom find.
constexpr std::string_view tokens[] = {
    "[", "]", "[ ", "<", ">", "&", "&amp;", "\"", "'", "=", "\r\n", "\n", "\r", "\t", " ", "--", "]]>", "<!--",
    "src=", "background=", "<img src=\"", "cid:", "%20", "%2e%2e/", "../", "..\\", "/", "\\", "http:", "data:",
    "\xC3\xA9", "\xEF\xBF\xBE", "\xEF\xBF\xBF", "\xED\xA0\x80", "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xC0\xAF",
    "\x80", "\xFF", std::string_view("\0", 1), "=_ovrim_part_0", "--=_ovrim_part_0", "=?UTF-8?B?", ".", "\r\n.\r\n",
    "KOP PAGINA", "STAART PAGINA", "[AUTO_AANHEF]", "[AUTO_GEBRUIKER]", "ADRESLABEL", "MOD:SPOED",
};

class Mutator {
 public:
  explicit Mutator(std::uint64_t seed) : random_(seed) {}

  std::size_t below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  Bytes random_bytes() {
    Bytes b(below(256), '\0');
    for (char& c : b) c = static_cast<char>(below(256));
    return b;
  }

  // One to four changes to `b`, at random places; `other` lends a piece now and then.
  void mutate(Bytes& b, const Bytes& other) {
    const std::size_t changes = 1 + below(4);
    for (std::size_t n = 0; n < changes; ++n) {
      const std::size_t at = below(b.size() + 1);
      switch (below(8)) {
        case 0:
          if (!b.empty()) b[below(b.size())] ^= static_cast<char>(1u << below(8));
          break;
        case 1:
          b.insert(at, 1 + below(4), static_cast<char>(below(256)));
          break;
        case 2:
          if (!b.empty()) b.erase(below(b.size()), 1 + below(16));
          break;
        case 3:
          if (!b.empty()) {
            const std::size_t from = below(b.size());
            b.insert(at, b.substr(from, 1 + below(64)));
          }
          break;
        case 4:
        case 5:
          b.insert(at, tokens[below(std::size(tokens))]);
          break;
        case 6:
          if (!other.empty()) {
            const std::size_t from = below(other.size());
            b.insert(at, other.substr(from, 1 + below(128)));
          }
          break;
        default:
          if (!b.empty()) b[below(b.size())] = static_cast<char>(below(256));
          break;
      }
    }
    if (b.size() > max_size) b.resize(max_size);
  }

  static constexpr std::size_t max_size = 8192;

 private:
  std::mt19937_64 random_;
};

class Runner {
 public:
  explicit Runner(const char* dump) : dump_(dump != nullptr && *dump != '\0' ? dump : "") {}
  void run(const Bytes& input) {
    if (!dump_.empty()) {
      std::ofstream(dump_, std::ios::binary | std::ios::trunc).write(input.data(), static_cast<std::streamsize>(input.size()));
    }
    // A copy of its own, so that the sanitizer sees a read past its end.
    std::vector<std::uint8_t> copy(input.begin(), input.end());
    LLVMFuzzerTestOneInput(copy.data(), copy.size());
    ++count_;
  }
  std::uint64_t count() const { return count_; }

 private:
  std::string dump_;
  std::uint64_t count_ = 0;
};

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  const std::string name = fs::path(argv[0]).filename().string();
  Runner runner(std::getenv("OVRIM_FUZZ_DUMP"));

  std::vector<Bytes> seeds;
  std::vector<fs::path> replays;
  for (int i = 1; i < argc; ++i) {
    const fs::path p(argv[i]);
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
      std::vector<fs::path> files;
      for (const auto& e : fs::directory_iterator(p, ec))
        if (e.is_regular_file()) files.push_back(e.path());
      std::sort(files.begin(), files.end());  // the same order on every machine, for the seed
      for (const fs::path& f : files) seeds.push_back(file_bytes(f));
    } else if (fs::is_regular_file(p, ec)) {
      replays.push_back(p);
    } else {
      std::fprintf(stderr, "%s: %s is no file or folder\n", name.c_str(), argv[i]);
      return 2;
    }
  }
  if (!replays.empty()) {
    for (const fs::path& f : replays) {
      std::printf("%s: %s\n", name.c_str(), f.string().c_str());
      std::fflush(stdout);
      runner.run(file_bytes(f));
    }
    return 0;
  }

  const std::uint64_t seed = number_from_environment("OVRIM_SEED", std::random_device{}() * 0x100000000ull + std::random_device{}());
  const std::uint64_t runs = number_from_environment("OVRIM_FUZZ_RUNS", 2000);
  const std::uint64_t seconds = number_from_environment("OVRIM_FUZZ_SECONDS", 3);
  std::printf("%s: seed %llu (OVRIM_SEED=%llu repeats this run), %zu seed inputs\n", name.c_str(),
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed), seeds.size());
  std::fflush(stdout);

  const auto started = std::chrono::steady_clock::now();
  runner.run({});
  for (const Bytes& s : seeds) runner.run(s);

  Mutator mutator(seed);
  // The seeds and the latest mutated inputs, so that changes pile up over a run.
  std::vector<Bytes> pool = seeds;
  const std::size_t kept = pool.size();
  bool cut_short = false;
  for (std::uint64_t n = 0; n < runs; ++n) {
    if (seconds != 0 && std::chrono::steady_clock::now() - started > std::chrono::seconds(seconds)) {
      cut_short = true;
      break;
    }
    Bytes input;
    if (pool.empty() || mutator.below(8) == 0) {
      input = mutator.random_bytes();
    } else {
      input = pool[mutator.below(pool.size())];
      mutator.mutate(input, pool[mutator.below(pool.size())]);
    }
    runner.run(input);
    if (pool.size() < kept + 64) pool.push_back(std::move(input));
    else pool[kept + mutator.below(64)] = std::move(input);
  }
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%s: %llu inputs in %.1f s%s\n", name.c_str(), static_cast<unsigned long long>(runner.count()), took,
              cut_short ? " (time limit)" : "");
  return 0;
}

}  // namespace ovfuzz_driver

int main(int argc, char** argv) { return ovfuzz_driver::main(argc, argv); }
