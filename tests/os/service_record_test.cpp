#include "os/service_record.h"

#include <gtest/gtest.h>

namespace tavro::os {
namespace {

ServiceRecord sample() {
  return ServiceRecord{.definition = {.name = "TavroHelper",
                                      .display_name = "TAVRO helper (admin screens)",
                                      .description = "Lets partners see = and click.",
                                      .command = {"/opt/TAVRO/TAVRO.exe", "--service", "a b"},
                                      .automatic_start = true},
                       .pid = 4242,
                       .start_time = 123456789012,
                       .reported = ServiceState::Running};
}

TEST(ServiceRecord, RoundTripsEveryField) {
  ServiceRecord record = sample();
  EXPECT_EQ(parse_service_record(format_service_record(record)), record);
  record.definition.automatic_start = false;
  record.definition.description = "";
  record.pid = 0;
  record.reported = ServiceState::StopPending;
  EXPECT_EQ(parse_service_record(format_service_record(record)), record);
}

TEST(ServiceRecord, AnythingButAWholeValidRecordIsRefused) {
  std::string good = format_service_record(sample());
  auto without = [&](const std::string& line) {
    std::string text = good;
    text.erase(text.find(line), line.size());
    return text;
  };
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::string cases[] = {
      good.substr(0, good.size() - 1),  // cut before its last line ends
      without("pid=4242\n"),            // a field missing
      without("name=TavroHelper\n"),
      without("state=4\n"),
      replaced("state=4", "state=5"),  // no such state
      replaced("state=4", "state=0"),
      replaced("pid=4242", "pid=-1"),
      replaced("pid=4242", "pid=42x"),
      replaced("start=auto", "start=boot"),
      replaced("name=TavroHelper", "name=../etc"),  // a name that is no file name
      good + "owner=root\n",                        // an unknown field
      good + "no equals sign\n",
      without("arg=/opt/TAVRO/TAVRO.exe\narg=--service\narg=a b\n"),  // no command
      "",
  };
  for (const auto& text : cases) EXPECT_FALSE(parse_service_record(text)) << text;
}

TEST(ServiceRecord, NamesAndDefinitions) {
  EXPECT_TRUE(valid_service_name("TavroHelper"));
  EXPECT_TRUE(valid_service_name("a-b_9"));
  EXPECT_FALSE(valid_service_name(""));
  EXPECT_FALSE(valid_service_name("a/b"));
  EXPECT_FALSE(valid_service_name("a.service"));
  EXPECT_FALSE(valid_service_name(std::string(65, 'a')));
  ServiceDefinition definition = sample().definition;
  EXPECT_TRUE(valid_service_definition(definition));
  definition.command.back() = "line\nbreak";
  EXPECT_FALSE(valid_service_definition(definition));
  definition.command = {};
  EXPECT_FALSE(valid_service_definition(definition));
}

}  // namespace
}  // namespace tavro::os
