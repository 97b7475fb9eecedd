// The -diffs file's schema against doc/outputs.md: its section on the file
// documents every variable and attribute the schema names, and no other.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "report/diffs_schema.hpp"
#include "run_tool.hpp"

namespace {

// The section "## The differences file" of doc/outputs.md, up to the next
// section of that level.
std::string diffs_section() {
  const std::filesystem::path source = std::filesystem::path(QUELMAR_FIXTURES).parent_path().parent_path();
  const std::string doc = quelmar_test::read_file(source / "doc/outputs.md");
  const std::size_t start = doc.find("## The differences file");
  EXPECT_NE(start, std::string::npos);
  return doc.substr(start, doc.find("\n## ", start + 1) - start);
}

// The names in backquotes of the first column of the rows of the table of
// `section` whose header line starts with `header`.
std::set<std::string> first_column(const std::string& section, const std::string& header) {
  std::set<std::string> names;
  std::istringstream lines(section);
  std::string line;
  bool in_table = false;
  while (std::getline(lines, line)) {
    if (!in_table) {
      in_table = line.rfind(header, 0) == 0;
      continue;
    }
    if (line.empty() || line[0] != '|') break;
    if (line.rfind("|---", 0) == 0) continue;
    const std::string cell = line.substr(1, line.find('|', 1) - 1);
    const std::regex quoted("`([^`]*)`");
    for (std::sregex_iterator m(cell.begin(), cell.end(), quoted), end; m != end; ++m) names.insert((*m)[1]);
  }
  EXPECT_FALSE(names.empty()) << "no table " << header;
  return names;
}

TEST(DiffsSchema, DocumentedVariablesAreTheSchemas) {
  std::set<std::string> variables;
  for (const DiffsVariableSchema& v : diffs_variables()) variables.insert(v.name);
  EXPECT_EQ(first_column(diffs_section(), "| variable | type |"), variables);
}

TEST(DiffsSchema, DocumentedVariableAttributesAreTheSchemas) {
  std::set<std::string> attributes;
  for (const DiffsVariableSchema& v : diffs_variables()) {
    for (const DiffsAttribute& a : v.attributes) attributes.insert(a.name);
  }
  EXPECT_EQ(first_column(diffs_section(), "| attribute | variables |"), attributes);
}

TEST(DiffsSchema, DocumentedGlobalAttributesAreTheSchemas) {
  std::set<std::string> attributes;
  for (const DiffsAttribute& a : diffs_global_attributes()) attributes.insert(a.name);
  for (const DiffsEstimate& e : diffs_estimates()) {
    for (const std::string& name : diffs_estimate_names(e)) attributes.insert(name);
  }
  EXPECT_EQ(first_column(diffs_section(), "| attribute | content |"), attributes);
}

TEST(DiffsSchema, NamesOnce) {
  std::set<std::string> variables;
  for (const DiffsVariableSchema& v : diffs_variables()) {
    EXPECT_TRUE(variables.insert(v.name).second) << v.name;
    std::set<std::string> attributes;
    for (const DiffsAttribute& a : v.attributes) EXPECT_TRUE(attributes.insert(a.name).second) << v.name << " " << a.name;
  }
  std::set<std::string> globals;
  for (const DiffsAttribute& a : diffs_global_attributes()) EXPECT_TRUE(globals.insert(a.name).second) << a.name;
  for (const DiffsEstimate& e : diffs_estimates()) {
    for (const std::string& name : diffs_estimate_names(e)) EXPECT_TRUE(globals.insert(name).second) << name;
  }
}

}  // namespace
