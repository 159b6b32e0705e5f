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

}  // namespace

// Every valid 8.3 host name of a directory, sorted by capitals and then by
// host bytes, so the first visible one of each run of equal capitals is the
// one DOS sees; and the stamp the directory had before it was read.
struct Listing {
  struct Candidate {
    std::string capitals;
    std::string hostName;
  };
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  timespec changed{};
  std::vector<Candidate> names;
};

namespace {

using Candidate = Listing::Candidate;
using Candidates = std::span<const Candidate>;

constexpr std::size_t KeptListings = 64;

uint64_t reads = 0;

bool Same(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

int64_t Nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

bool SameStamp(const Listing& listing, const struct stat& info) {
  return listing.device == info.st_dev && listing.inode == info.st_ino &&
         Same(listing.modified, info.st_mtim) && Same(listing.changed, info.st_ctim);
}

// Whether every later change of the directory is bound to give it another
// stamp. A change sets the change time from the coarse clock (or a finer one
// ahead of it), rounded down to the file system's grain, and nothing else can
// set it: once the coarse clock is past the stamp by more than that grain,
// every later change stamps a later time; until then two changes may share a
// stamp. Asked before the directory is read, so that a change during the
// read counts as later.
bool StampWillChange(const struct stat& info) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  // Whole seconds (two on FAT) where the file system keeps no fraction.
  const int64_t grain = info.st_ctim.tv_nsec == 0 ? 2'000'000'000 : 1'000'000;
  return Nanoseconds(now) > Nanoseconds(info.st_ctim) + grain;
}

std::vector<Candidate> ReadNames(const std::string& hostDirectory) {
  ++reads;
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

// The names of a directory as they are now. A listing is kept while the
// directory keeps its stamp, so that path after path resolved and search
// after search started in a directory of many icons read it once per change.
std::shared_ptr<const Listing> AllNames(const std::string& hostDirectory) {
  static std::unordered_map<std::string, std::shared_ptr<const Listing>> kept;
  struct stat info {};
  if (stat(hostDirectory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    kept.erase(hostDirectory);
    return std::make_shared<const Listing>();
  }
  const auto it = kept.find(hostDirectory);
  if (it != kept.end() && SameStamp(*it->second, info)) return it->second;
  const bool lasting = StampWillChange(info);
  auto listing = std::make_shared<const Listing>(
      Listing{info.st_dev, info.st_ino, info.st_mtim, info.st_ctim, ReadNames(hostDirectory)});
  if (lasting) {
    if (it == kept.end() && kept.size() >= KeptListings) kept.clear();
    kept[hostDirectory] = listing;
  } else if (it != kept.end()) {
    kept.erase(it);
  }
  return listing;
}

// The names of `all` whose capitals lie in [from, to), in DOS order.
Candidates NamesBetween(const Listing& all, std::string_view from,
                        std::optional<std::string_view> to = std::nullopt) {
  auto below = [](const Candidate& c, std::string_view v) { return c.capitals < v; };
  auto first = std::lower_bound(all.names.begin(), all.names.end(), from, below);
  auto last = to ? std::lower_bound(first, all.names.end(), *to, below) : all.names.end();
  // From offsets: libc++ 13 (the web build's) has no span(first, last).
  return Candidates(all.names).subspan(static_cast<std::size_t>(first - all.names.begin()),
                                       static_cast<std::size_t>(last - first));
}

// Walks the candidates in order and calls `take` with each visible entry, one
// per DOS name, until it answers false. Answers how many candidates it went
// through: up to the end of the run of names of the entry taken last.
std::size_t ForEachVisible(const std::string& hostDirectory, Candidates candidates,
                           const std::function<bool(std::string_view)>& wanted,
                           const std::function<bool(Entry&&)>& take) {
  const std::string* shown = nullptr;  // capitals of the last visible entry
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Candidate& candidate = candidates[i];
    if (shown != nullptr && *shown == candidate.capitals) continue;
    if (!wanted(candidate.capitals)) continue;
    std::optional<Entry> entry = Inspect(Join(hostDirectory, candidate.hostName));
    if (!entry) continue;
    shown = &candidate.capitals;
    entry->name = candidate.capitals;
    if (!take(std::move(*entry))) {
      while (i < candidates.size() && candidates[i].capitals == *shown) ++i;
      return i;
    }
  }
  return candidates.size();
}

// The visible entry of `hostDirectory` whose DOS name is `name`.
std::optional<Entry> Lookup(const std::string& hostDirectory, std::string_view name) {
  const std::string capitals = Capitals(name);
  // Capitals sort before small letters, so the name in capitals is the first
  // of its case variants in host order: when it is there it is the one DOS
  // sees, whatever else the directory holds, and the directory is not read.
  if (IsValidName(capitals)) {
    if (std::optional<Entry> entry = Inspect(Join(hostDirectory, capitals))) {
      entry->name = capitals;
      return entry;
    }
  }
  std::optional<Entry> found;
  // Names equal in capitals sort together: the run of `capitals` and nothing else.
  const std::string next = capitals + '\0';
  ForEachVisible(
      hostDirectory, NamesBetween(*AllNames(hostDirectory), capitals, next),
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
      hostDirectory, AllNames(hostDirectory)->names, [](std::string_view) { return true; },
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
  search.listing = AllNames(search.hostDirectory);
  return PathStatus::Exists;
}

std::optional<Entry> NextMatch(const Search& search, std::size_t& position) {
  if (search.wildcard.empty() || !search.listing) return std::nullopt;
  const Candidates all = search.listing->names;
  if (position >= all.size()) return std::nullopt;
  std::optional<Entry> found;
  // A name's visibility depends on its whole run of case variants, so the
  // candidates are filtered by name first and by attributes only once visible.
  position += ForEachVisible(
      search.hostDirectory, all.subspan(position),
      [&](std::string_view capitals) { return MatchesWildcard(search.wildcard, capitals); },
      [&](Entry&& entry) {
        if (!SearchFinds(search, entry)) return true;
        found = std::move(entry);
        return false;
      });
  return found;
}

uint64_t DirectoryReads() {
  return reads;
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
