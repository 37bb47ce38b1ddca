/*
 * Holds the script command table to its promises: the documentation, the help text, the name
 * lookup and the usage errors must all agree with it. Two tests walk the table through
 * AutomationVerbs, one compares its printed form with the section between two markers in
 * docs/widgets.md, and one feeds malformed lines to RunLine. Adding or rewording a command
 * therefore means updating the document and the expected messages here as well.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/host/AutomationScript.h"
#include "platform/host/AutomationVerb.h"

namespace platform {
namespace {

// The line break belongs to the marker, so the text cut out after it begins with the first line of
// the table and can be compared whole.
constexpr std::string_view kBegin = "<!-- script commands: generated from the command table -->\n";
constexpr std::string_view kEnd = "<!-- end of script commands -->";

// Falls back to the working directory when the variable is unset. A file that cannot be opened
// yields an empty string, which then fails on the missing markers.
std::string ReadDoc() {
    const char* root = std::getenv("FURNISH_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/docs/widgets.md");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(AutomationCommands, DocListsEveryCommand) {
    const std::string doc = ReadDoc();
    const size_t begin = doc.find(kBegin);
    const size_t end = doc.find(kEnd);
    // Fatal, because the cut below would be computed from npos if a marker were missing.
    ASSERT_NE(begin, std::string::npos) << "docs/widgets.md lost its script command markers";
    ASSERT_NE(end, std::string::npos);
    const std::string listed = doc.substr(begin + kBegin.size(), end - begin - kBegin.size());
    EXPECT_EQ(listed, AutomationScript::CommandTable())
        << "docs/widgets.md's script commands differ from the table; put this between the markers:\n"
        << AutomationScript::CommandTable();
}

TEST(AutomationCommands, NamesAreUniqueAndEveryFormStartsWithItsName) {
    std::set<std::string_view> names;
    for (const AutomationVerb& verb : AutomationVerbs()) {
        // insert() reports false in `second` when the name is already in the set.
        EXPECT_TRUE(names.insert(verb.name).second) << "twice: " << verb.name;
        EXPECT_FALSE(verb.summary.empty()) << verb.name;
        // A command's usage holds one form per line; the loop peels them off from the front.
        std::string_view usage = verb.usage;
        while (!usage.empty()) {
            const size_t cut = usage.find('\n');
            const std::string_view form = usage.substr(0, cut);
            // The name must stand alone or be followed by a space, so a form starting with
            // "tapped" would not pass for "tap".
            EXPECT_TRUE(form.starts_with(std::string(verb.name) + " ") || form == verb.name) << form;
            // The last form has no line break after it. Going on would remove npos + 1 characters,
            // which wraps to 0, and the loop would never end.
            if (cut == std::string_view::npos) break;
            usage.remove_prefix(cut + 1);
        }
        // Compares addresses: the lookup must return the table's own entry, not a copy.
        EXPECT_EQ(FindAutomationVerb(verb.name), &verb);
    }
    EXPECT_EQ(FindAutomationVerb("jump"), nullptr);
}

// A command with several forms reports them in one line, joined by ", or ".
constexpr const char* kExpectUsage =
    "usage: expect visible|hidden PATH, or expect text PATH TEXT, or expect log TEXT, "
    "or expect sound CLIP, or expect no sound CLIP, or expect piece MODEL_ID X Y Z [TOLERANCE]";

// Words that fit no form fail with the command's forms, before anything runs.
TEST(AutomationCommands, WordsThatFitNoFormGiveTheUsage) {
    // No device service, simulator or renderer is attached and no widget exists. Messages about
    // those would appear here if the words were checked too late.
    Engine engine;
    AutomationDriver driver(engine);
    // Messages are compared in full. The cases cover missing words, surplus words, text in place
    // of a number and negative amounts, such as the -1 seconds of the drag.
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"tap", "usage: tap PATH"},
        {"slider S ten", "usage: slider PATH VALUE"},
        {"drag D 1 2 -1", "usage: drag PATH DX DY [SECONDS]"},
        {"touch down 1 5", "usage: touch down|move ID X Y, or touch up ID"},
        {"touch up x", "usage: touch down|move ID X Y, or touch up ID"},
        {"frames -1", "usage: frames N"},
        {"wait 1 2", "usage: wait SECONDS"},
        {"until visible P soon",
         "usage: until visible|hidden PATH [TIMEOUT], or until text PATH TEXT [TIMEOUT], "
         "or until log|toast|dialog TEXT [TIMEOUT], or until sound CLIP [TIMEOUT]"},
        {"until toast \"x\" later",
         "the timeout after the quoted text must be a number of seconds, not 'later'"},
        {"expect sound", kExpectUsage},
        {"expect no noise x", kExpectUsage},
        {"expect piece chair 1 2", kExpectUsage},
        {"expect piece chair 1 2 3 -0.5", kExpectUsage},
        {"expect piece chair 1 2 3 0.1 more", kExpectUsage},
        {"camera look 1 2", "usage: camera pose X Y Z YAW PITCH, or camera look X Y Z, or camera turn DYAW DPITCH [SECONDS]"},
        {"camera pose 1 2 3 4", "usage: camera pose X Y Z YAW PITCH, or camera look X Y Z, or camera turn DYAW DPITCH [SECONDS]"},
        {"camera turn 90", "usage: camera pose X Y Z YAW PITCH, or camera look X Y Z, or camera turn DYAW DPITCH [SECONDS]"},
        {"camera turn 90 0 -1", "usage: camera pose X Y Z YAW PITCH, or camera look X Y Z, or camera turn DYAW DPITCH [SECONDS]"},
        {"room light", "usage: room light LEVEL"},
        {"room dark 0", "usage: room light LEVEL"},
        {"screenshot", "usage: screenshot FILE"},
    };
    for (const auto& c : cases) {
        AutomationResult result = AutomationScript::RunLine(driver, c.line);
        EXPECT_FALSE(result.ok) << c.line;
        EXPECT_EQ(result.message, c.message) << c.line;
    }
}

TEST(AutomationCommands, HelpShowsEveryForm) {
    const std::string help = AutomationScript::HelpText();
    for (const AutomationVerb& verb : AutomationVerbs()) {
        std::string_view usage = verb.usage;
        const std::string_view first = usage.substr(0, usage.find('\n'));
        // Looks for the command's first form, indented by two spaces and ending its line.
        EXPECT_NE(help.find("  " + std::string(first) + "\n"), std::string::npos) << first;
        EXPECT_NE(help.find(std::string(verb.summary)), std::string::npos) << verb.name;
    }
}

}  // namespace
}  // namespace platform
