// Resolution of DOS paths inside the drive table, and directory search.

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <unordered_map>

#include "palmtop/dos.h"

namespace palmtop::dos {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

std::string Join(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

struct Candidate {
  std::string capitals;
  std::string hostName;
};

// Every valid 8.3 host name of a directory, sorted by capitals and then by
// host bytes, so the first visible one of each run of equal capitals is the
// one DOS sees. A listing is kept while the directory stays as it was: a
// browse or an Open in a directory of a thousand icons would read it whole
// again for every name otherwise.
struct Listing {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  timespec changed{};
  std::vector<Candidate> names;
};

// A directory changed within this time is read afresh each time: its time
// stamps are too coarse to tell two changes in one tick apart.
constexpr int64_t SettleNanoseconds = 1'000'000'000;
constexpr std::size_t KeptListings = 64;

bool Same(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

int64_t Nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

bool Settled(const struct stat& info) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now) - std::max(Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)) >=
         SettleNanoseconds;
}

std::vector<Candidate> ReadNames(const std::string& hostDirectory) {
  std::vector<Candidate> result;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(hostDirectory.c_str()), closedir);
  if (!dir) return result;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (!IsValidName(name)) continue;
    result.push_back({Capitals(name), std::string(name)});
  }
  std::sort(result.begin(), result.end(), [](const Candidate& a, const Candidate& b) {
    return a.capitals != b.capitals ? a.capitals < b.capitals : a.hostName < b.hostName;
  });
  return result;
}

const std::vector<Candidate>& AllNames(const std::string& hostDirectory) {
  static std::unordered_map<std::string, Listing> kept;
  static std::vector<Candidate> unkept;
  struct stat info {};
  if (stat(hostDirectory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    kept.erase(hostDirectory);
    unkept.clear();
    return unkept;
  }
  auto it = kept.find(hostDirectory);
  if (it != kept.end() && it->second.device == info.st_dev && it->second.inode == info.st_ino &&
      Same(it->second.modified, info.st_mtim) && Same(it->second.changed, info.st_ctim))
    return it->second.names;
  if (!Settled(info)) {
    if (it != kept.end()) kept.erase(it);
    unkept = ReadNames(hostDirectory);
    return unkept;
  }
  if (kept.size() >= KeptListings) kept.clear();
  Listing& listing = kept[hostDirectory];
  listing = {info.st_dev, info.st_ino, info.st_mtim, info.st_ctim, ReadNames(hostDirectory)};
  return listing.names;
}

// The names of `hostDirectory` whose capitals lie in [from, to), in DOS order.
// The listing stays valid until the next call for another directory.
std::span<const Candidate> NamesBetween(const std::string& hostDirectory, std::string_view from,
                                        std::optional<std::string_view> to = std::nullopt) {
  const std::vector<Candidate>& all = AllNames(hostDirectory);
  auto below = [](const Candidate& c, std::string_view v) { return c.capitals < v; };
  auto first = std::lower_bound(all.begin(), all.end(), from, below);
  auto last = to ? std::lower_bound(first, all.end(), *to, below) : all.end();
  return {first, last};
}

// Walks the candidates in order and calls `take` with each visible entry, one
// per DOS name, until it answers false.
void ForEachVisible(const std::string& hostDirectory, std::span<const Candidate> candidates,
                    const std::function<bool(std::string_view)>& wanted,
                    const std::function<bool(Entry&&)>& take) {
  const std::string* shown = nullptr;  // capitals of the last visible entry
  for (const Candidate& candidate : candidates) {
    if (shown != nullptr && *shown == candidate.capitals) continue;
    if (!wanted(candidate.capitals)) continue;
    std::optional<Entry> entry = Inspect(Join(hostDirectory, candidate.hostName));
    if (!entry) continue;
    shown = &candidate.capitals;
    entry->name = candidate.capitals;
    if (!take(std::move(*entry))) return;
  }
}

// The visible entry of `hostDirectory` whose DOS name is `name`.
std::optional<Entry> Lookup(const std::string& hostDirectory, std::string_view name) {
  const std::string capitals = Capitals(name);
  std::optional<Entry> found;
  // Names equal in capitals sort together: the run of `capitals` and nothing else.
  const std::string next = capitals + '\0';
  ForEachVisible(
      hostDirectory, NamesBetween(hostDirectory, capitals, next),
      [](std::string_view) { return true; },
      [&](Entry&& entry) {
        found = std::move(entry);
        return false;
      });
  return found;
}

Location Fail(PathStatus status) {
  Location location;
  location.status = status;
  return location;
}

}  // namespace

std::optional<Entry> Inspect(const std::string& hostPath) {
  struct stat info {};
  if (stat(hostPath.c_str(), &info) != 0) return std::nullopt;
  Entry entry;
  entry.hostPath = hostPath;
  if (S_ISDIR(info.st_mode)) {
    entry.attributes = AttrDirectory;
    // Mode bits, not access(2): root may write anywhere, DOS may not.
    if ((info.st_mode & S_IWUSR) == 0) entry.attributes |= AttrReadOnly;
  } else if (S_ISREG(info.st_mode)) {
    entry.attributes = AttrArchive;
    if ((info.st_mode & S_IWUSR) == 0) entry.attributes |= AttrReadOnly;
    constexpr auto Largest = std::numeric_limits<uint32_t>::max();
    entry.size =
        info.st_size > static_cast<off_t>(Largest) ? Largest : static_cast<uint32_t>(info.st_size);
  } else {
    return std::nullopt;
  }
  return entry;
}

std::vector<Entry> ListDirectory(const std::string& hostDirectory) {
  std::vector<Entry> entries;
  ForEachVisible(
      hostDirectory, NamesBetween(hostDirectory, ""), [](std::string_view) { return true; },
      [&](Entry&& entry) {
        entries.push_back(std::move(entry));
        return true;
      });
  return entries;
}

Location Resolve(const DriveTable& drives, int defaultDrive, std::string_view dosPath) {
  int drive = defaultDrive;
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    drive = DriveIndex(dosPath[0]);
    dosPath.remove_prefix(2);
  }
  std::string_view root = DriveDirectory(drives, drive);
  if (root.empty()) return Fail(PathStatus::NoDirectory);
  while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);

  // Names, with "." and ".." applied textually: ".." never leaves the root.
  std::vector<std::string_view> names;
  const bool wantsDirectory = !dosPath.empty() && IsSeparator(dosPath.back());
  std::size_t start = 0;
  while (start <= dosPath.size()) {
    std::size_t end = start;
    while (end < dosPath.size() && !IsSeparator(dosPath[end])) ++end;
    std::string_view name = dosPath.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    if (name.size() > 1 && name.back() == '.' && name.front() != '.') name.remove_suffix(1);
    names.push_back(name);
  }

  Location location;
  location.hostDirectory = std::string(root);
  if (names.empty()) {
    std::optional<Entry> entry = Inspect(location.hostDirectory);
    if (!entry || (entry->attributes & AttrDirectory) == 0) return Fail(PathStatus::NoDirectory);
    location.status = PathStatus::Exists;
    location.hostPath = location.hostDirectory;
    location.attributes = entry->attributes;
    return location;
  }
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    std::optional<Entry> entry = Lookup(location.hostDirectory, names[i]);
    if (!entry || (entry->attributes & AttrDirectory) == 0) return Fail(PathStatus::NoDirectory);
    location.hostDirectory = std::move(entry->hostPath);
  }
  const std::string_view last = names.back();
  location.name = std::string(last);
  if (std::optional<Entry> entry = Lookup(location.hostDirectory, last)) {
    if (wantsDirectory && (entry->attributes & AttrDirectory) == 0) {
      return Fail(PathStatus::NoDirectory);
    }
    location.status = PathStatus::Exists;
    location.hostPath = std::move(entry->hostPath);
    location.attributes = entry->attributes;
    location.size = entry->size;
    return location;
  }
  if (wantsDirectory) return Fail(PathStatus::NoDirectory);
  if (!IsValidName(last)) {
    location.status = PathStatus::BadName;
    return location;
  }
  location.status = PathStatus::Missing;
  location.hostPath = Join(location.hostDirectory, last);
  return location;
}

bool SearchFinds(const Search& search, const Entry& entry) {
  constexpr uint16_t Special = AttrHidden | AttrSystem | AttrDirectory;
  return (entry.attributes & Special & ~search.attributes) == 0 &&
         MatchesWildcard(search.wildcard, entry.name);
}

PathStatus StartSearch(const DriveTable& drives, int defaultDrive, std::string_view pattern,
                       uint16_t attributes, Search& search) {
  // The directory keeps its last separator ("C:\" stays the root) or, without
  // one, is the drive alone ("C:*.ICN") or nothing (the default drive).
  const std::size_t separator = pattern.find_last_of("\\/");
  const std::size_t length = separator != std::string_view::npos        ? separator + 1
                             : pattern.size() >= 2 && pattern[1] == ':' ? 2
                                                                        : 0;
  const std::string_view directory = pattern.substr(0, length);
  const std::string_view wildcard = pattern.substr(directory.size());
  const Location location = Resolve(drives, defaultDrive, directory);
  if (location.status != PathStatus::Exists) return location.status;
  if ((location.attributes & AttrDirectory) == 0) return PathStatus::NoDirectory;
  search.hostDirectory = location.hostPath;
  search.wildcard = Capitals(wildcard);
  search.attributes = attributes;
  return PathStatus::Exists;
}

std::optional<Entry> NextMatch(const Search& search, std::string_view after) {
  if (search.wildcard.empty()) return std::nullopt;
  std::optional<Entry> found;
  // A name's visibility depends on its whole run of case variants, so the
  // candidates are filtered by name first and by attributes only once visible.
  const std::string beyond = std::string(after) + '\0';  // the least name above `after`
  ForEachVisible(
      search.hostDirectory,
      NamesBetween(search.hostDirectory, after.empty() ? std::string_view() : beyond),
      [&](std::string_view capitals) { return MatchesWildcard(search.wildcard, capitals); },
      [&](Entry&& entry) {
        if (!SearchFinds(search, entry)) return true;
        found = std::move(entry);
        return false;
      });
  return found;
}

std::optional<std::string> ResolveProgram(const DriveTable& drives, int defaultDrive,
                                          std::string_view dosPath) {
  Location location = Resolve(drives, defaultDrive, dosPath);
  if (location.status != PathStatus::Exists || (location.attributes & AttrDirectory) != 0) {
    return std::nullopt;
  }
  return std::move(location.hostPath);
}

}  // namespace palmtop::dos
