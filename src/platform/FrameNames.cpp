#include "platform/FrameNames.h"

#include <cxxabi.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

extern char** environ;

namespace platform {

namespace {

// The object file an address lies in and where that object was loaded.
struct Object {
  std::string path;        // its file; empty where it has none (the vDSO)
  std::uintptr_t bias = 0;  // load address minus the file's own addresses
};

struct ObjectSearch {
  std::uintptr_t address = 0;
  Object object;
  bool found = false;
  int visited = 0;  // objects looked at before
};

int FindObject(dl_phdr_info* info, std::size_t, void* data) {
  auto* search = static_cast<ObjectSearch*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (search->address < start || search->address - start >= segment.p_memsz) continue;
    search->found = true;
    search->object.bias = info->dlpi_addr;
    if (info->dlpi_name && info->dlpi_name[0] != '\0') {
      search->object.path = info->dlpi_name;
    } else if (search->visited == 0) {
      // The executable comes first, without a name.
      char self[4096];
      const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
      if (n > 0) search->object.path.assign(self, static_cast<std::size_t>(n));
    }
    return 1;
  }
  ++search->visited;
  return 0;
}

// An object file's symbol table, mapped from its file.
class SymbolTable {
 public:
  explicit SymbolTable(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > static_cast<off_t>(sizeof(ElfW(Ehdr)))) {
      void* const map = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (map != MAP_FAILED) {
        base_ = static_cast<const char*>(map);
        size_ = static_cast<std::size_t>(st.st_size);
      }
    }
    ::close(fd);
    if (base_) Index();
  }
  ~SymbolTable() {
    if (base_) ::munmap(const_cast<char*>(base_), size_);
  }
  SymbolTable(const SymbolTable&) = delete;
  SymbolTable& operator=(const SymbolTable&) = delete;

  // The raw name of the function that holds `address` (the file's own
  // address), or empty.
  std::string_view FunctionAt(std::uintptr_t address) const {
    for (std::size_t i = 0; i < symbolCount_; ++i) {
      const ElfW(Sym)& s = symbols_[i];
      const unsigned type = ELF64_ST_TYPE(s.st_info);
      if ((type != STT_FUNC && type != STT_GNU_IFUNC) || s.st_shndx == SHN_UNDEF || s.st_name >= namesSize_) continue;
      if (address < s.st_value || address - s.st_value >= (s.st_size ? s.st_size : 1)) continue;
      return std::string_view(names_ + s.st_name, ::strnlen(names_ + s.st_name, namesSize_ - s.st_name));
    }
    return {};
  }

  // Whether the file carries line tables.
  bool HasLines() const { return hasLines_; }

 private:
  bool Inside(std::uint64_t offset, std::uint64_t length) const { return offset <= size_ && length <= size_ - offset; }

  void Index() {
    const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(base_);
    if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64 ||
        header->e_shentsize != sizeof(ElfW(Shdr)) || !Inside(header->e_shoff, std::uint64_t{header->e_shnum} * sizeof(ElfW(Shdr))))
      return;
    const auto* sections = reinterpret_cast<const ElfW(Shdr)*>(base_ + header->e_shoff);
    const ElfW(Shdr)* chosen = nullptr;
    for (unsigned i = 0; i < header->e_shnum; ++i) {
      if (sections[i].sh_type == SHT_SYMTAB) chosen = &sections[i];
      if (sections[i].sh_type == SHT_DYNSYM && !chosen) chosen = &sections[i];
    }
    if (header->e_shstrndx < header->e_shnum) {
      const ElfW(Shdr)& names = sections[header->e_shstrndx];
      for (unsigned i = 0; i < header->e_shnum && Inside(names.sh_offset, names.sh_size); ++i) {
        if (sections[i].sh_name >= names.sh_size) continue;
        const char* name = base_ + names.sh_offset + sections[i].sh_name;
        if (::strncmp(name, ".debug_line", names.sh_size - sections[i].sh_name) == 0) hasLines_ = true;
      }
    }
    if (!chosen || chosen->sh_link >= header->e_shnum || !Inside(chosen->sh_offset, chosen->sh_size)) return;
    const ElfW(Shdr)& strings = sections[chosen->sh_link];
    if (!Inside(strings.sh_offset, strings.sh_size)) return;
    symbols_ = reinterpret_cast<const ElfW(Sym)*>(base_ + chosen->sh_offset);
    symbolCount_ = chosen->sh_size / sizeof(ElfW(Sym));
    names_ = base_ + strings.sh_offset;
    namesSize_ = strings.sh_size;
  }

  const char* base_ = nullptr;
  std::size_t size_ = 0;
  const ElfW(Sym)* symbols_ = nullptr;
  std::size_t symbolCount_ = 0;
  const char* names_ = nullptr;
  std::size_t namesSize_ = 0;
  bool hasLines_ = false;
};

std::string Demangled(std::string_view raw) {
  const std::string name(raw);
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status),
                                                   std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : name;
}

// One inlined or outer function at an address, as addr2line names it.
struct LineFrame {
  std::string function;  // "??" where unknown
  std::string where;     // "file:line", empty where unknown
};

// Runs the tool `args` names with the addresses added and reads its
// answer: for each address a line "0x...", then a function line and a place
// line for each function at it, innermost first. Empty where the tool is
// missing or fails.
std::vector<std::vector<LineFrame>> RunLineTool(std::vector<std::string> args, const std::vector<std::uintptr_t>& addresses) {
  for (std::uintptr_t a : addresses) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%zx", static_cast<std::size_t>(a));
    args.emplace_back(hex);
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The environment without a debug information server: the tool would
  // otherwise go to the network for objects that carry no line tables.
  std::vector<char*> env;
  for (char** e = environ; e && *e; ++e) {
    if (std::strncmp(*e, "DEBUGINFOD_URLS=", 16) != 0) env.push_back(*e);
  }
  env.push_back(nullptr);

  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, args.front().c_str(), &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  if (spawned == 0) {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(out[0], buffer, sizeof buffer);
      if (n > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
  }
  ::close(out[0]);
  if (spawned != 0) return {};
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};

  std::vector<std::vector<LineFrame>> result;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  for (std::size_t i = 0; i < lines.size();) {
    if (lines[i].rfind("0x", 0) != 0) return {};
    std::vector<LineFrame>& frames = result.emplace_back();
    for (++i; i + 1 < lines.size() && lines[i].rfind("0x", 0) != 0; i += 2) {
      std::string where = lines[i + 1];
      if (const std::size_t d = where.find(" (discriminator"); d != std::string::npos) where.resize(d);
      if (where.rfind("??", 0) == 0 || where.size() < 2 || where.compare(where.size() - 2, 2, ":?") == 0 ||
          where.compare(where.size() - 2, 2, ":0") == 0)
        where.clear();
      frames.push_back({lines[i], where});
    }
  }
  if (result.size() != addresses.size()) return {};
  return result;
}

// Runs a line-table reader on `path` for the file addresses given: LLVM's
// symbolizer where installed (it knows the inlined functions of either
// compiler's line tables), else binutils' addr2line. For each address, the
// functions at it, innermost first; empty where neither runs.
std::vector<std::vector<LineFrame>> AskLineTables(const std::string& path, const std::vector<std::uintptr_t>& addresses) {
  for (const char* tool : {"llvm-symbolizer", "addr2line"}) {
    std::vector<std::string> args = {tool};
    if (std::strcmp(tool, "addr2line") == 0) {
      args.insert(args.end(), {"-e", path, "-a", "-f", "-C", "-i"});
    } else {
      args.insert(args.end(), {"--obj=" + path, "--print-address", "--demangle", "--inlining"});
    }
    std::vector<std::vector<LineFrame>> result = RunLineTool(args, addresses);
    if (!result.empty()) return result;
  }
  return {};
}

std::mutex g_mutex;
std::map<std::string, std::unique_ptr<SymbolTable>>& Tables() {
  static auto* tables = new std::map<std::string, std::unique_ptr<SymbolTable>>;
  return *tables;
}

}  // namespace

std::vector<std::vector<std::string>> NameFrames(void* const* returnAddresses, int count) {
  const std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<std::vector<std::string>> out(static_cast<std::size_t>(count > 0 ? count : 0));
  std::vector<Object> objects(out.size());
  std::vector<std::uintptr_t> fileAddress(out.size());
  // The addresses of each object that has line tables, to ask in one go.
  std::map<std::string, std::vector<std::size_t>> withLines;
  std::vector<bool> named(out.size(), false);  // by the symbol table
  for (std::size_t i = 0; i < out.size(); ++i) {
    // A return address points past the call; one byte back is the call.
    const std::uintptr_t call = reinterpret_cast<std::uintptr_t>(returnAddresses[i]) - 1;
    ObjectSearch search;
    search.address = call;
    ::dl_iterate_phdr(&FindObject, &search);
    std::string name;
    if (search.found && !search.object.path.empty()) {
      objects[i] = search.object;
      fileAddress[i] = call - search.object.bias;
      std::unique_ptr<SymbolTable>& table = Tables()[search.object.path];
      if (!table) table = std::make_unique<SymbolTable>(search.object.path);
      if (const std::string_view raw = table->FunctionAt(fileAddress[i]); !raw.empty()) {
        name = Demangled(raw);
        named[i] = true;
      }
      if (table->HasLines()) withLines[search.object.path].push_back(i);
    }
    if (name.empty()) {
      char text[64];
      if (!objects[i].path.empty()) {
        std::snprintf(text, sizeof text, "+0x%zx", static_cast<std::size_t>(fileAddress[i]));
        name = objects[i].path + text;
      } else {
        std::snprintf(text, sizeof text, "0x%zx", static_cast<std::size_t>(call));
        name = text;
      }
    }
    out[i].push_back(name);
  }
  for (const auto& [path, indexes] : withLines) {
    std::vector<std::uintptr_t> addresses;
    for (std::size_t i : indexes) addresses.push_back(fileAddress[i]);
    const std::vector<std::vector<LineFrame>> lines = AskLineTables(path, addresses);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (lines[k].empty()) continue;
      std::vector<std::string>& frames = out[indexes[k]];
      const std::string outer = frames.front();
      const bool outerNamed = named[indexes[k]];
      frames.clear();
      for (std::size_t j = 0; j < lines[k].size(); ++j) {
        const LineFrame& f = lines[k][j];
        // The outermost function is the symbol table's (its full name);
        // the inlined ones are known only to the line tables.
        const bool useOuter = f.function == "??" || (j + 1 == lines[k].size() && outerNamed);
        std::string text = useOuter ? outer : f.function;
        if (!f.where.empty()) text += "  " + f.where;
        frames.push_back(std::move(text));
      }
    }
  }
  return out;
}

}  // namespace platform
