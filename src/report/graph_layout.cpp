#include "report/graph_layout.h"

#include <fcntl.h>
#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string_view>

// g++ says that AddressSanitizer is on by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define MORVANTI_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORVANTI_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(MORVANTI_ADDRESS_SANITIZER)
// Graphviz 2.42 and the font libraries it measures text with keep memory to
// the end of the process, or lose it; the leak check of the sanitizer builds
// looks at this project's memory only (the layout process ends without it,
// unless Graphviz itself calls exit).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libgvc.so\nleak:libcgraph.so\nleak:libcdt.so\nleak:libgvplugin_\nleak:libfontconfig.so\n"
           "leak:libpango\nleak:libcairo.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libharfbuzz.so\n";
}
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace morvanti {
namespace {

// --- In the layout process ---------------------------------------------------

// Identifiers of named objects in the order the text names them. Graphviz'
// own discipline takes the address of its copy of the name, and dot orders
// nodes by identifier in places: with the font set-up of Graphviz running on
// threads of its own, addresses differ from run to run, and so did the edge
// routes of every graph after the first.
struct ObjectNames {
    std::map<std::string, IDTYPE, std::less<>> ids;
    std::deque<std::string> names;  // by identifier / 2 - 1; a deque keeps them in place
    IDTYPE anonymous = 1;           // odd, as Graphviz keeps them for objects without a name
};

void* names_open(Agraph_t*, Agdisc_t*) { return new ObjectNames; }

long names_map(void* state, int, char* name, IDTYPE* id, int create) {
    ObjectNames& names = *static_cast<ObjectNames*>(state);
    if (name == nullptr) {
        *id = names.anonymous;
        names.anonymous += 2;
        return 1;
    }
    if (const auto found = names.ids.find(std::string_view(name)); found != names.ids.end()) {
        *id = found->second;
        return 1;
    }
    if (create == 0) return 0;
    names.names.emplace_back(name);
    *id = 2 * static_cast<IDTYPE>(names.names.size());
    names.ids.emplace(names.names.back(), *id);
    return 1;
}

long names_alloc(void*, int, IDTYPE) { return 0; }  // no object asks for an identifier of its own
void names_free(void*, int, IDTYPE) {}

char* names_print(void* state, int, IDTYPE id) {
    ObjectNames& names = *static_cast<ObjectNames*>(state);
    if (id == 0 || id % 2 != 0 || id / 2 > names.names.size()) return nullptr;
    return names.names[static_cast<std::size_t>(id / 2 - 1)].data();
}

void names_close(void* state) { delete static_cast<ObjectNames*>(state); }
void names_register(void*, int, void*) {}

Agiddisc_t NAME_IDS = {names_open, names_map, names_alloc, names_free, names_print, names_close, names_register};

// The DOT text read from memory, a line at a time as Graphviz' own reader does.
struct TextChannel {
    const char* at;
    const char* end;
};

int read_text(void* channel, char* buffer, int size) {
    TextChannel& text = *static_cast<TextChannel*>(channel);
    int n = 0;
    while (text.at < text.end && n < size - 1) {
        const char c = *text.at++;
        buffer[n++] = c;
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return n;
}

int write_nothing(void*, const char*) { return 0; }
int flush_nothing(void*) { return 0; }

Agiodisc_t TEXT_READER = {read_text, write_nothing, flush_nothing};

// Graphviz reports through a callback; the messages of one graph are kept.
std::string graphviz_messages;
int keep_message(char* message) {
    if (graphviz_messages.size() < 4000) graphviz_messages += message;
    return 0;
}

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// A record of the pipe: its length, then its bytes.
bool write_record(int fd, std::string_view text) {
    const std::uint64_t length = text.size();
    return write_all(fd, reinterpret_cast<const char*>(&length), sizeof length) &&
           write_all(fd, text.data(), text.size());
}

// One graph: the SVG from its root element on (empty when the layout failed),
// and what Graphviz reported as an error (empty when nothing).
void lay_out(GVC_t* context, const std::string& dot, std::string& svg, std::string& error) {
    graphviz_messages.clear();
    agreseterrors();
    Agdisc_t discipline = {&AgMemDisc, &NAME_IDS, &TEXT_READER};
    TextChannel text{dot.data(), dot.data() + dot.size()};
    Agraph_t* graph = agread(&text, &discipline);
    if (graph == nullptr) {
        error = "Graphviz could not read the graph: " + graphviz_messages;
        return;
    }
    if (gvLayout(context, graph, "dot") == 0) {
        char* data = nullptr;
        unsigned int length = 0;
        if (gvRenderData(context, graph, "svg", &data, &length) == 0 && data != nullptr) {
            const std::string_view all(data, length);
            if (const std::size_t start = all.find("<svg"); start != std::string_view::npos) svg = all.substr(start);
        }
        if (data != nullptr) gvFreeRenderData(data);
        gvFreeLayout(context, graph);
    }
    agclose(graph);
    if (svg.empty())
        error = "Graphviz could not lay out the graph: " + graphviz_messages;
    else if (agreseterrors() >= AGERR)
        error = "Graphviz reported: " + graphviz_messages;
}

[[noreturn]] void run_layouts(const std::vector<std::string>& dots, int out, int seconds) {
    // The parent may ignore or block the alarm; here it ends the process.
    ::signal(SIGALRM, SIG_DFL);
    sigset_t alarm_only;
    sigemptyset(&alarm_only);
    sigaddset(&alarm_only, SIGALRM);
    sigprocmask(SIG_UNBLOCK, &alarm_only, nullptr);
    ::alarm(static_cast<unsigned>(seconds > 0 ? seconds : 1));
    int status = 0;
    try {
        GVC_t* context = gvContext();
        agseterr(AGWARN);
        agseterrf(keep_message);
        for (const std::string& dot : dots) {
            std::string svg;
            std::string error;
            lay_out(context, dot, svg, error);
            for (char& c : error)
                if (c == '\n' || c == '\r' || c == '\t') c = ' ';
            if (!write_record(out, svg) || !write_record(out, error)) {
                status = 2;
                break;
            }
        }
    } catch (...) {  // memory ran out in this program's part
        status = 3;
    }
    ::_exit(status);
}

// --- In this process ---------------------------------------------------------

double points_attribute(std::string_view svg, std::string_view name) {
    const std::size_t end = svg.find('>');
    const std::size_t at = svg.substr(0, end).find(name);
    if (at == std::string_view::npos) return 0;
    return std::strtod(std::string(svg.substr(at + name.size(), 32)).c_str(), nullptr);
}

// The last line the layout process wrote to its standard error, cut short.
std::string last_line(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
    const std::size_t start = text.find_last_of('\n');
    if (start != std::string_view::npos) text.remove_prefix(start + 1);
    std::string line(text.substr(0, 300));
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return line;
}

// Reads both pipes to their end: the records, and the standard error.
void read_pipes(int out, int err, std::string& records, std::string& messages) {
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (pollfd& fd : fds) {
            if (fd.fd < 0 || fd.revents == 0) continue;
            const ssize_t got = ::read(fd.fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                fd.fd = -1;
                --open;
                continue;
            }
            std::string& into = fd.fd == out ? records : messages;
            into.append(buffer, static_cast<std::size_t>(got));
            if (&into == &messages && messages.size() > 65536) messages.erase(0, messages.size() - 32768);
        }
    }
}

bool read_record(std::string_view records, std::size_t& at, std::string& text) {
    std::uint64_t length = 0;
    if (records.size() - at < sizeof length) return false;
    std::memcpy(&length, records.data() + at, sizeof length);
    at += sizeof length;
    if (records.size() - at < length) return false;
    text.assign(records.substr(at, static_cast<std::size_t>(length)));
    at += static_cast<std::size_t>(length);
    return true;
}

}  // namespace

LayoutRun lay_out_graphs(const std::vector<std::string>& dots, int seconds) {
    LayoutRun run;
    run.graphs.resize(dots.size());
    run.finished = dots.empty();
    if (dots.empty()) return run;
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        run.error = std::string("could not start the layout: ") + std::strerror(errno);
        return run;
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        run.error = std::string("could not start the layout: ") + std::strerror(errno);
        ::close(out[0]);
        ::close(out[1]);
        return run;
    }
    // What this process has buffered must not be written twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        ::close(err[0]);
        ::dup2(err[1], STDERR_FILENO);
        run_layouts(dots, out[1], seconds);
    }
    ::close(out[1]);
    ::close(err[1]);
    if (child < 0) {
        run.error = std::string("could not start the layout process: ") + std::strerror(errno);
        ::close(out[0]);
        ::close(err[0]);
        return run;
    }
    std::string records;
    std::string messages;
    read_pipes(out[0], err[0], records, messages);
    ::close(out[0]);
    ::close(err[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }

    std::size_t at = 0;
    std::size_t done = 0;
    for (GraphLayout& graph : run.graphs) {
        std::string error;
        if (!read_record(records, at, graph.svg) || !read_record(records, at, error)) {
            graph.svg.clear();
            break;
        }
        ++done;
        graph.width = points_attribute(graph.svg, " width=\"");
        graph.height = points_attribute(graph.svg, " height=\"");
        if (run.error.empty() && !error.empty()) run.error = error;
    }
    std::string ending;
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = sigdescr_np(signal);
        ending = signal == SIGALRM ? "the layout took longer than " + std::to_string(seconds) + " s and was stopped"
                                   : "the layout process ended by signal " + std::to_string(signal) + " (" +
                                         (name != nullptr ? name : "unknown") + ")";
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ending = "the layout process failed with status " + std::to_string(WEXITSTATUS(status));
    } else if (done < dots.size()) {
        ending = "the layout process ended before its last drawing";
    }
    run.finished = ending.empty();
    if (!ending.empty()) {
        if (const std::string said = last_line(messages); !said.empty()) ending += "; it said: " + said;
        run.error = ending;
    }
    return run;
}

}  // namespace morvanti
