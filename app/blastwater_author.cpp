// blastwater-author: the authoring tool. It checks and prepares authored content, and gives the
// authoring-only operations of the game's types (AutoInit, VaildStage, the data groups' validation
// queries, the data editor's annotations) their callers.
//
// Exit status: 0 when the command did what it was asked, 1 when the content has problems (or a file
// does not load, or a lookup finds nothing), 2 for a command line that cannot be run.
#include "app/author/assets_folder.hpp"
#include "app/author/author_usage_error.hpp"
#include "app/author/auto_init_file.hpp"
#include "app/author/data_node_builder.hpp"
#include "app/author/new_asset.hpp"
#include "app/author/node_actions.hpp"
#include "app/author/record_query.hpp"
#include "app/author/validate_assets.hpp"
#include "engine/core/asset_error.hpp"
#include "engine/core/asset_store.hpp"
#include "engine/core/data_asset.hpp"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int exitProblems = 1;
constexpr int exitUsage = 2;

// One set of values serves all the commands. The parser in main writes into it through references,
// so the object has to outlive the parse. The FILE of autoinit, nodes and query shares one field,
// which works because exactly one command runs per call.
struct Arguments {
    // Empty when --assets was not given: validate then falls back on a general default, while
    // autoinit, nodes and query search from where FILE lies.
    std::optional<fs::path> assets;
    fs::path file;
    fs::path folder = ".";
    std::string menuPath;
    std::string id;
    std::optional<std::string> action;
};

// The problems are the answer that was asked for, so they go to standard output, while errors of
// the tool itself go to standard error from main.
int Validate(const Arguments& arguments) {
    const fs::path root = arguments.assets ? *arguments.assets : Author::DefaultAssetsFolder();
    const auto problems = Author::ValidateAssets(root);
    for (const Author::AssetProblem& problem : problems) {
        std::cout << problem.file << ": " << problem.message << '\n';
    }
    if (problems.empty()) {
        std::cout << "no problems in " << root.string() << '\n';
        return 0;
    }
    std::cout << problems.size() << (problems.size() == 1 ? " problem" : " problems") << " in "
              << root.string() << '\n';
    return exitProblems;
}

// The folder is settled first, because the file's name as an asset depends on it. A file rewritten
// and a file left alone both end with 0; a failure arrives as an exception and gets its status in
// main.
int AutoInit(const Arguments& arguments) {
    const fs::path root = Author::AssetsFolderFor(arguments.file, arguments.assets);
    const std::string file = Author::AssetPathOf(root, arguments.file);
    const Author::AutoInitReport report = Author::AutoInitFile(root, file);
    for (const std::string& change : report.changes) {
        std::cout << file << ": set " << change << '\n';
    }
    std::cout << file << (report.written ? ": written" : ": already up to date") << '\n';
    return 0;
}

int New(const Arguments& arguments) {
    // Create chooses the final name, such as "DataGroup 1.json" when the first is taken, so the
    // path printed has to be the one it returns.
    std::cout << Author::NewAsset::Create(arguments.menuPath, arguments.folder).string() << '\n';
    return 0;
}

// The data asset in `arguments.file`, loaded from its assets folder.
Engine::Ref<Engine::DataAsset> LoadDataAsset(Engine::AssetStore& store, const fs::path& fileArgument) {
    const std::string file = Author::AssetPathOf(store.Root(), fileArgument);
    // A file can load and still be another type, which leaves the cast empty. That counts as a
    // wrong argument and ends with 2, while an exception out of Load passes through to main.
    const Engine::Ref<Engine::DataAsset> asset = Engine::RefCast<Engine::DataAsset>(store.Load(file));
    if (!asset) {
        throw Author::AuthorUsageError(file + " is not a data asset");
    }
    return asset;
}

int Nodes(const Arguments& arguments) {
    Engine::AssetStore store(Author::AssetsFolderFor(arguments.file, arguments.assets));
    const Engine::Ref<Engine::DataAsset> asset = LoadDataAsset(store, arguments.file);
    if (arguments.action) {
        // Run answers false when the record has no action of that name. The names it does have are
        // then gathered into the message, so the user can correct the command at once.
        if (!Author::NodeActions::Run(*asset, *arguments.action)) {
            std::string known;
            for (const std::string& name : Author::NodeActions::Names(*asset)) {
                known += (known.empty() ? "" : ", ") + name;
            }
            throw Author::AuthorUsageError(
                "the record has no action \"" + *arguments.action +
                "\"; its actions: " + (known.empty() ? std::string("none") : known));
        }
        return 0;
    }
    Author::DataNodeBuilder builder;
    Author::PrintDataNode(builder.Build(*asset), std::cout);
    return 0;
}

int Query(const Arguments& arguments) {
    Engine::AssetStore store(Author::AssetsFolderFor(arguments.file, arguments.assets));
    const Engine::Ref<Engine::DataAsset> table = LoadDataAsset(store, arguments.file);
    const auto record = Author::QueryRecord(store, *table, arguments.id);
    // Finding nothing is an answer about the content and not a bad command line, hence status 1
    // and no exception.
    if (!record) {
        // The lookup's own error line is the one authors know; this one says where it looked.
        std::cerr << "blastwater-author: no record \"" << arguments.id << "\" in " << arguments.file.string()
                  << '\n';
        return exitProblems;
    }
    std::cout << record->dump(2) << '\n';
    return 0;
}

} // namespace

// Declares the commands, checks the first word against them, lets the parser fill the arguments
// and then calls the function of the parsed command. Exceptions from that function end here as a
// message and a status.
int main(int argc, char** argv) {
    Arguments arguments;
    CLI::App app("Checks and prepares Blastwater's authored content (the files under assets/).",
                 "blastwater-author");
    app.set_version_flag("--version", std::string("blastwater-author ") + BW_VERSION,
                         "Print the version and exit");
    // Sets both the lowest and the highest number of commands to one; the dispatch at the end
    // depends on it.
    app.require_subcommand(1);
    app.footer("Exit status: 0 done, 1 problems found (or a file that does not load, or no record), "
               "2 bad arguments.");

    // Adds --assets to the command itself, so it is written after the command's name. The help
    // text differs because the default folder is found differently. A folder that does not exist
    // is refused while parsing, with status 2.
    auto assetsOption = [&](CLI::App* command, const char* text) {
        command->add_option("--assets", arguments.assets, text)->check(CLI::ExistingDirectory);
    };

    CLI::App* validate = app.add_subcommand(
        "validate", "Check every stage, the stage list, the object-type table, every data group and every "
                    "reference; print each problem with its file.");
    assetsOption(validate, "The assets folder (default: the \"assets\" folder here or above, or beside the "
                           "program, or of the source tree it was built from)");

    CLI::App* autoinit = app.add_subcommand(
        "autoinit", "Run AutoInit on every stage object of a template file and store the computed rigid, "
                    "colls and elements; a file already right is left untouched.");
    autoinit->add_option("FILE", arguments.file, "The template file")->required()->check(CLI::ExistingFile);
    assetsOption(autoinit, "The assets folder (default: the nearest folder named \"assets\" above FILE)");

    CLI::App* make = app.add_subcommand(
        "new", "Make a new asset from an asset-menu entry, named after its default name (\"DataGroup.json\", "
               "then \"DataGroup 1.json\", \"DataGroup 2.json\", ...); never overwrites.");
    make->add_option("MENU-PATH", arguments.menuPath, "The menu entry, e.g. \"Data/Data Group\"")->required();
    make->add_option("DIR", arguments.folder, "The folder to make it in (default: the current folder)")
        ->check(CLI::ExistingDirectory);

    CLI::App* nodes = app.add_subcommand(
        "nodes", "Print the tree the data editor shows for a data asset: titles, descriptions, icons, colour "
                 "tags, child records and actions.");
    nodes->add_option("FILE", arguments.file, "The data asset file")->required()->check(CLI::ExistingFile);
    nodes->add_option("--run-action", arguments.action, "Run the root record's action of this name instead");
    assetsOption(nodes, "The assets folder (default: the nearest folder named \"assets\" above FILE)");

    CLI::App* query = app.add_subcommand(
        "query", "Print the record of a data group or settings table that the lookup by identifier finds, "
                 "or its error line.");
    query->add_option("FILE", arguments.file, "The data group or table file")
        ->required()
        ->check(CLI::ExistingFile);
    query->add_option("ID", arguments.id, "The identifier (exact, case-sensitive)")->required();
    assetsOption(query, "The assets folder (default: the nearest folder named \"assets\" above FILE)");

    // The parser would only say that a command is required; say which word was taken for one.
    if (argc > 1 && argv[1][0] != '-') {
        std::string commands;
        bool known = false;
        // The empty filter asks for all declared commands; the same call without an argument would
        // list the parsed ones, and nothing is parsed yet.
        for (const CLI::App* command : app.get_subcommands({})) {
            known = known || command->get_name() == argv[1];
            commands += (commands.empty() ? "" : ", ") + command->get_name();
        }
        if (!known) {
            std::cerr << "blastwater-author: unknown command \"" << argv[1] << "\"; the commands are "
                      << commands << " (--help for each)\n";
            return exitUsage;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // exit prints the help, the version or the error. The first two give 0; the parser's own
        // error codes are folded into 2.
        return app.exit(error) == 0 ? 0 : exitUsage;
    }

    try {
        if (validate->parsed()) {
            return Validate(arguments);
        }
        if (autoinit->parsed()) {
            return AutoInit(arguments);
        }
        if (make->parsed()) {
            return New(arguments);
        }
        if (nodes->parsed()) {
            return Nodes(arguments);
        }
        // query is the one left: one of the five commands was parsed, and the other four are ruled
        // out above.
        return Query(arguments);
    } catch (const Author::AuthorUsageError& error) {
        // This handler stands before the general one, which would otherwise take a usage error
        // derived from std::exception and return 1.
        std::cerr << "blastwater-author: " << error.what() << '\n';
        return exitUsage;
    } catch (const std::exception& error) {
        std::cerr << "blastwater-author: " << error.what() << '\n';
        return exitProblems;
    }
}
