/*
 * Works out where the settings file and the documents folder are, then fills the parameter store.
 * INIT runs GET_CONF, registers the defaults with INIT_PARAM and reads the settings file over
 * them. The order matters: GET_CONFIG_PATH reads CMD_PARAMS and DOCPATH, which earlier GET_CONF
 * steps fill, and LOAD_PARAM only sets entries that INIT_PARAM has already added. The backups are
 * an unnumbered file plus nine numbered generations kept beside the settings file.
 */
#include "core/system_init.h"

#include "core/params.h"
#include "core/text.h"
#include "core/text_file.h"
#include "platform/system.h"
#include "platform/toolkit_options.h"

#include <string_view>

std::string CONFIGPATH;
std::string CONFIGFILE;
std::string DOCPATH;
std::string ROOTPATH;
std::vector<CMD_PARAM> CMD_PARAMS;

namespace {

constexpr char kSep = platform::kSep;
constexpr std::size_t kLineMax = 255;
constexpr std::size_t kValueMax = 128;

std::string withSep(std::string folder)
{
    // An empty folder becomes the separator alone.
    if (folder.empty() || folder.back() != kSep)
        folder.push_back(kSep);
    return folder;
}

// The unnumbered backup's path; the generations add their number to it.
std::string backupBase()
{
    // The base uses the name up to its first dot: "scope.cfg" and "scope.v2.cfg" both give
    // CONFIGPATH + "scope.old", and a name without a dot gives just ".old".
    const std::size_t dot = CONFIGFILE.find('.');
    return CONFIGPATH + (dot == std::string::npos ? std::string() : CONFIGFILE.substr(0, dot)) + ".old";
}

}  // namespace

void GET_CONF()
{
    GET_CMD_PARAMS();
    GET_ROOT_PATH();
    GET_DOC_PATH();
    GET_CONFIG_PATH();
}

void GET_CMD_PARAMS()
{
    auto& sys = platform::sys();
    const auto env = [&sys](const char* name) { return sys.env(name); };
    for (const std::string& arg : platform::readToolkitOptions(sys.arguments(), env).program) {
        // A switch is '-' or '/' followed by d or i in either case, and it is stored lower-cased:
        // "-Ifoo.ini" becomes ('i', "foo.ini").
        if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/'))
            continue;
        const char letter = arg[1];
        if (letter != 'd' && letter != 'D' && letter != 'i' && letter != 'I')
            continue;
        // A switch carries a path: kept whole.
        CMD_PARAMS.push_back({static_cast<char>(letter | 0x20), arg.substr(2)});
    }
}

std::string GET_CMD_PARAM(char ID, std::string_view DEFAULT)
{
    // Searching from the back lets the last occurrence of a switch win.
    for (auto it = CMD_PARAMS.rbegin(); it != CMD_PARAMS.rend(); ++it)
        if (it->ID == ID)
            return it->VALUE;
    return std::string(DEFAULT);
}

void GET_ROOT_PATH() { ROOTPATH = std::string(1, kSep); }

void GET_DOC_PATH() { DOCPATH = platform::sys().documentsFolder(); }

void GET_CONFIG_PATH()
{
    auto& sys = platform::sys();

    std::string p = GET_CMD_PARAM('i', "");
    if (p.empty())
        p = sys.env("stelvaneconf");
    // The path is split at the last separator: "/etc/x/my.ini" gives folder "/etc/x/" and name
    // "my.ini", while a bare name keeps the default folder.
    const std::size_t cut = p.rfind(kSep);
    std::string name = cut == std::string::npos ? p : p.substr(cut + 1);
    std::string folder = cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
    if (name.empty())
        name = DEFAULT_INI;
    if (folder.empty()) {
        // The separator is added only after makeFolder, which gets the folder without it.
        folder = withSep(sys.homeFolder()) + "Stelvane";
        sys.makeFolder(folder);
        folder.push_back(kSep);
    }
    CONFIGFILE = name;
    CONFIGPATH = folder;

    std::string d = GET_CMD_PARAM('d', sys.env("stelvanedoc"));
    if (d.empty())
        d = DOCPATH;
    d = withSep(d);
    const std::string tail = std::string("Stelvane") + kSep;
    // The comparison ignores case, so "/docs" becomes "/docs/Stelvane/" while "/docs/stelvane/"
    // stays as it is.
    if (!text::endsWithNoCase(d, tail))
        d += tail;
    sys.makeFolder(d);
    DOCPATH = d;
}

std::string GET_EXEPATH()
{
    const std::string path = platform::sys().programPath();
    const std::size_t cut = path.rfind(kSep);
    // Returns the folder with its trailing separator, or empty text when the path has no
    // separator.
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string EXTEND_PATH(std::string_view VALUE)
{
    // A value containing any separator is taken as a path as it stands; a bare name is looked for
    // beside the program.
    if (VALUE.find(kSep) != std::string_view::npos)
        return std::string(VALUE);
    return GET_EXEPATH() + std::string(VALUE);
}

// SECTION is not used, so every line is read. Lines without '=' or with an empty name are skipped,
// and each value is cut to kValueMax before its control characters are trimmed. A name that no
// registered entry has exactly is refused by PARAM_LOAD_VALUE.
void LOAD_PARAM(const std::string& FILENAME, std::string_view /*SECTION*/)
{
    text::readLines(FILENAME, {kLineMax, false}, [](const std::string& line) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            return;
        const std::string name = text::trimControl(std::string_view(line).substr(0, eq));
        if (name.empty())
            return;
        const std::string value =
            text::trimControl(text::cutUtf8(std::string_view(line).substr(eq + 1), kValueMax));
        PARAM_LOAD_VALUE(name, value);
    });
}

void CREATE_BACKUP()
{
    auto& sys = platform::sys();
    const std::string base = backupBase();
    // The rotation runs oldest first: generation 9 is removed, 8 is renamed to 9 and so on, and
    // the unnumbered backup becomes 1. The results of the removals and renames are not checked.
    for (int i = 9; i >= 1; --i) {
        const std::string target = base + text::decimal(i);
        sys.removeFile(target);
        sys.renameFile(i == 1 ? base : base + text::decimal(i - 1), target);
    }
}

bool SAVE_BACKUP()
{
    auto& sys = platform::sys();
    const std::string base = backupBase();
    // Copied aside first, so a file that cannot be copied rotates nothing away,
    // and under a name of its own, so the copy overwrites no file of the folder.
    const std::string fresh = sys.copyAside(CONFIGPATH + CONFIGFILE, CONFIGPATH);
    if (fresh.empty())
        return false;
    CREATE_BACKUP();
    // By this point the old backups have already moved up one generation, even if this rename
    // fails.
    if (sys.renameFile(fresh, base))
        return true;
    sys.removeFile(fresh);
    return false;
}

namespace system_init {

void INIT()
{
    GET_CONF();
    INIT_PARAM();
    LOAD_PARAM(CONFIGPATH + CONFIGFILE, "");
}

void INIT_PARAM()
{
    struct Row {
        const char* name;
        const char* value;
        const char* section;
        const char* posVal;
        const char* units;
    };
    // Sections beginning with '-' are hidden from GET_SECTIONS unless HIDDEN is asked for, and the
    // first posVal entry is what GET_BPARAM reads as true.
    static constexpr Row kTable[] = {
        {"Power_check", "Yes", "param", "Yes;No", ""},
        {"Language", "en", "Window", "", ""},
        {"Auto_save", "Yes", "Window", "Yes;No", ""},
        {"Equatorial", "Yes", "init", "Yes;No", ""},
        {"Cycle_Time", "10", "-control", "", "mil sec"},
        {"WD_Timer", "1000", "-param", "", "mil sec"},
        {"Manual_speed", "11000;1000;100", "control", "", "#"},
        {"USB_Vendor_ID", "$04D8", "param", "", ""},
        {"Setup_align", "No", "param", "Yes;No", ""},
        {"Setup_Range", "5", "param", "", "deg"},
        {"RA_resolution", "24", "-param", "", "bits"},
        {"Dec_resolution", "24", "-param", "", "bits"},
        {"RA_CR", "Yes", "-param", "Yes;No", ""},
        {"DEC_CR", "Yes", "-param", "Yes;No", ""},
        {"Enc_swap", "No", "-param", "Yes;No", ""},
        {"HW_Enc_swap", "No", "-param", "Yes;No", ""},
        {"RA_enc_CCW", "No", "-param", "Yes;No", ""},
        {"DE_enc_CCW", "No", "-param", "Yes;No", ""},
        {"RA_mot_CCW", "No", "-param", "Yes;No", ""},
        {"DE_mot_CCW", "No", "-param", "Yes;No", ""},
        {"hw_RA_enc_CCW", "No", "-param", "Yes;No", ""},
        {"hw_DE_enc_CCW", "No", "-param", "Yes;No", ""},
        {"hw_RA_mot_CCW", "No", "-param", "Yes;No", ""},
        {"hw_DE_mot_CCW", "No", "-param", "Yes;No", ""},
        {"hw_config", "No", "-param", "Yes;No", ""},
    };
    // PARAM_ADD overwrites an entry with the same exact name, so calling INIT_PARAM again restores
    // these defaults.
    for (const Row& r : kTable)
        PARAM_ADD(r.name, r.value, r.section, r.posVal, r.units);
}

}  // namespace system_init
