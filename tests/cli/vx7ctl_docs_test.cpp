// The manual pages as man renders them and the shell completions as the shells run them: the
// sections a reader looks for, no warnings, every command of vx7ctl's own help, files offered
// only where a command takes one.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sim_process.h"

namespace vx7 {
namespace {

namespace fs = std::filesystem;

// Checks the manual pages and shell completions by handing them to the programs that use them: man
// and lexgrog for the pages, bash, zsh and fish for the completions. The pages and completion
// files come from the source tree, while vx7ctl comes from the build tree. HelpCommands reads the
// command names from the built program's help, and both the page test and the bash test go through
// that list, so a command added to vx7ctl without its documentation or completion fails here. The
// bash tests call the completion function directly, with the variables bash would set while a user
// types.
const std::string kCtl = std::string(VX7_BUILD_DIR) + "/opt/vx7/vx7ctl";
const std::string kSource = VX7_SOURCE_DIR;
const std::vector<std::string> kPages = {"vx7ctl", "vx7-config", "vx7-firmware-update", "vx7-sim"};
// Every page must have all of these; SEE ALSO is the one further title a page may carry.
const std::vector<std::string> kSections = {"NAME",        "SYNOPSIS", "DESCRIPTION",
                                            "COMMANDS",    "OPTIONS",  "EXIT STATUS",
                                            "ENVIRONMENT", "FILES",    "EXAMPLES"};

std::string Page(const std::string& name)
{
    return kSource + "/docs/man/" + name + ".1";
}

// The commands of vx7ctl's own help, from its "Subcommands:" list.
std::vector<std::string> HelpCommands()
{
    const auto help = test::RunProgram({kCtl, "--help"});
    std::vector<std::string> commands;
    // If the heading is missing, find returns npos and substr throws, so the test fails instead of
    // looping over an empty list and passing.
    std::istringstream lines(help.out.substr(help.out.find("Subcommands:")));
    std::string line;
    // Drops the heading itself. From there to the end of the help, the first word of each line
    // that is not blank is taken as a command, so the list has to come last, with one line to a
    // command.
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        if (words >> word) commands.push_back(word);
    }
    return commands;
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(ManualPages, RenderWithoutWarningsWithEverySectionOnItsOwnLine)
{
    for (const std::string& name : kPages) {
        SCOPED_TRACE(name);
        // The fixed width and locale keep the rendering the same on each machine, and the empty
        // MAN_KEEP_FORMATTING leaves bold and underline codes out, so titles compare as plain
        // text. Warnings arrive on standard error, which must be empty.
        const auto r =
            test::RunProgram({"/usr/bin/man", "--warnings", "-E", "UTF-8", "-l", Page(name)},
                             {"MANWIDTH=80", "MAN_KEEP_FORMATTING=", "LC_ALL=C.UTF-8"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // A section title stands alone at the start of its line; any other line there that is
        // all capitals would be a title run together with text.
        std::set<std::string> titles;
        std::istringstream lines(r.out);
        std::string line;
        std::getline(lines, line);  // the header
        while (std::getline(lines, line)) {
            // Body text is indented and the footer starts with vx7-suite, so what remains at the
            // left edge should be titles only.
            if (line.empty() || line[0] == ' ' || line.starts_with("vx7-suite")) continue;
            titles.insert(line);
        }
        for (const std::string& section : kSections) EXPECT_TRUE(titles.count(section)) << section;
        titles.insert("SEE ALSO");
        for (const std::string& title : titles) {
            EXPECT_TRUE(std::find(kSections.begin(), kSections.end(), title) != kSections.end() ||
                        title == "SEE ALSO")
                << "run together: " << title;
        }
        // lexgrog reads the NAME section the way the whatis index does; a page it cannot parse
        // would not be found by whatis or apropos. The opening quote in the match pins the start
        // of the name.
        const auto whatis = test::RunProgram({"/usr/bin/lexgrog", Page(name)});
        EXPECT_EQ(whatis.status, 0) << whatis.out << whatis.err;
        EXPECT_TRUE(Has(whatis.out, "\"" + name + " - ")) << whatis.out;
    }
}

TEST(ManualPages, NameEveryCommandTheFilesAndNoInternalArgument)
{
    // This reads the page's source, not its rendering, so the searches below see macros and
    // escapes such as \-\-force.
    std::ifstream in(Page("vx7ctl"));
    const std::string page((std::istreambuf_iterator<char>(in)), {});
    for (const std::string& command : HelpCommands()) {
        // A command may be set in any of these macros. The quoted forms leave the quote open, so a
        // command followed by its arguments still matches.
        EXPECT_TRUE(Has(page, ".BR " + command) || Has(page, ".B " + command) ||
                    Has(page, ".BI \"" + command) || Has(page, ".BR \"" + command))
            << command;
    }
    for (const std::string part :
         {"firmware add", "firmware list", "firmware update", "\\-\\-force", "VX7_DEBUG",
          "VX7_HID_SIMULATOR", "/etc/vx7/Config.ini", "/etc/vx7/config.ini",
          "$XDG_DATA_HOME/vx7/firmware/", "vx7ctl reset", "\\-\\-device"}) {
        EXPECT_TRUE(Has(page, part)) << part;
    }
    const auto update = test::RunProgram({"/usr/bin/man", "-l", Page("vx7-firmware-update")},
                                         {"MANWIDTH=80", "LC_ALL=C.UTF-8"});
    EXPECT_FALSE(Has(update.out, "[0]"));
    // Also guards the line above: if man failed and printed nothing, the absence of "[0]" would
    // hold by itself, but this would not.
    EXPECT_TRUE(Has(update.out, "vx7-firmware-update [-h|--help] [--version]")) << update.out;
}

// What bash offers for a command line whose last word is being typed.
class BashCompletion : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so the script is never started without
        // the library it sources.
        if (!fs::exists("/usr/share/bash-completion/bash_completion"))
            GTEST_SKIP() << "bash-completion is not installed";
        // This file and the folder are all the completion can find in the directory, which lets
        // the cases compare whole lists of offers.
        std::ofstream(dir_.Path() / "a.profile") << "";
        fs::create_directory(dir_.Path() / "folder");
    }
    std::string Offered(const std::string& line)
    {
        // The folder, completion file and typed line arrive as $1, $2 and $3. The eval splits the
        // line as the shell would, so a closing '' becomes an empty last word: "vx7ctl show ''"
        // gives three words and COMP_CWORD 2. The offers are sorted and each newline turned into a
        // space, hence the space that ends each expected string.
        const auto r = test::RunProgram(
            {"/bin/bash", "-c",
             "cd \"$1\" && source /usr/share/bash-completion/bash_completion && source \"$2\" && "
             "eval \"COMP_WORDS=($3)\" && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && "
             "COMP_LINE=\"${COMP_WORDS[*]}\" && COMP_POINT=${#COMP_LINE} && _vx7ctl && "
             "printf '%s\\n' \"${COMPREPLY[@]}\" | sort | tr '\\n' ' '",
             "bash", dir_.Path().string(), kSource + "/packaging/vx7ctl.bash-completion", line},
            {"PATH=" + fs::path(kCtl).parent_path().string() + ":/usr/bin:/bin"});
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }
    test::TempDir dir_;
};

TEST_F(BashCompletion, OffersEachCommandsWordsAndFilesOnlyWhereTaken)
{
    struct Case {
        std::string line;
        std::string offered;
    };
    // The less obvious cases: a --device and its number before the command must not be taken for
    // the command, a second setting after "cpi 2 800" still gets its own values, and --data offers
    // folders but no files.
    const std::vector<Case> cases = {
        {"vx7ctl sh", "show "},
        {"vx7ctl re", "read reset "},
        {"vx7ctl firmware update --", "--device --dir --force --help "},
        {"vx7ctl firmware ''", "--help add check list pack update "},
        {"vx7ctl show ''", "--device --help --json "},
        {"vx7ctl devices --", "--device --help --json --verbose "},
        {"vx7ctl info ''", "--device --help --json "},
        {"vx7ctl set lift-off ''", "2mm 3mm "},
        {"vx7ctl set cpi 2 800 colour 2 ''",
         "aqua black blue fuchsia gray green lime maroon navy olive purple red silver teal white "
         "yellow "},
        {"vx7ctl set button 4 scroll", "scroll-down scroll-up "},
        {"vx7ctl --device 1 set sm", "smoothing "},
        {"vx7ctl apply ''", "a.profile folder "},
        {"vx7ctl set --data ''", "folder "},
        {"vx7ctl block write ''", "a.profile folder "},
        {"vx7ctl profile export a.profile ''", "a.profile folder "},
        {"vx7ctl firmware add ''", "a.profile folder "},
        {"vx7ctl firmware list ''", "--help "},
        {"vx7ctl reset ''", "--data --device --help "},
        {"vx7ctl block read ''", "--device --help "},
    };
    for (const Case& c : cases) EXPECT_EQ(Offered(c.line), c.offered) << c.line;

    // Every command of vx7ctl's own help is offered first.
    const std::string first = Offered("vx7ctl ''");
    for (const std::string& command : HelpCommands())
        EXPECT_TRUE(Has(first, command + " ")) << command;
}

TEST_F(BashCompletion, DeviceOffersTheNumbersOfTheMicePluggedIn)
{
    // Two emulators stand for two mice; their sockets go into one variable, joined by a colon.
    test::SimProcess one;
    test::SimProcess two;
    // Unlike Offered, this does not sort, so the order of the numbers is checked too. Word 2 is
    // the empty one after --device.
    const auto r = test::RunProgram(
        {"/bin/bash", "-c",
         "source /usr/share/bash-completion/bash_completion && source \"$1\" && "
         "COMP_WORDS=(vx7ctl --device '') && COMP_CWORD=2 && _vx7ctl && echo ${COMPREPLY[*]}",
         "bash", kSource + "/packaging/vx7ctl.bash-completion"},
        {"PATH=" + fs::path(kCtl).parent_path().string() + ":/usr/bin:/bin",
         "VX7_HID_SIMULATOR=" + one.Socket() + ":" + two.Socket()});
    EXPECT_EQ(r.out, "1 2\n") << r.err;
}

TEST(ShellCompletions, ZshAndFishReadTheirFiles)
{
    for (const auto& [shell, file] : std::vector<std::pair<std::string, std::string>>{
             {"zsh", "vx7ctl.zsh-completion"}, {"fish", "vx7ctl.fish"}}) {
        // A missing shell is a failure here, not a skip, and the loop goes on so that the other
        // shell is still checked.
        if (!fs::exists("/usr/bin/" + shell)) {
            ADD_FAILURE() << shell << " is not installed (scripts/setup.sh installs it)";
            continue;
        }
        // With -n the shell only parses the file and runs none of it, so this finds syntax errors
        // but not wrong offers.
        const auto r =
            test::RunProgram({"/usr/bin/" + shell, "-n", kSource + "/packaging/" + file});
        EXPECT_EQ(r.status, 0) << shell << ": " << r.err;
        EXPECT_EQ(r.err, "");
    }
    // fish runs them: the update's options, and no files where none are taken.
    if (!fs::exists("/usr/bin/fish")) return;
    // fish prints a candidate, a tab and its description, which is why the options are matched
    // with a tab. The --- divides the two lists.
    const auto r =
        test::RunProgram({"/usr/bin/fish", "--no-config", "-c",
                          "source $argv[1]; complete -C 'vx7ctl firmware update --'; echo ---; "
                          "complete -C 'vx7ctl show '",
                          kSource + "/packaging/vx7ctl.fish"});
    EXPECT_TRUE(Has(r.out, "--force\t")) << r.out;
    EXPECT_TRUE(Has(r.out, "--dir\t")) << r.out;
    // Ending at the divider means the second completion offered nothing at all, files included; a
    // script that stopped early would lack the divider and fail as well.
    EXPECT_TRUE(r.out.ends_with("---\n")) << r.out;
}

}  // namespace
}  // namespace vx7
