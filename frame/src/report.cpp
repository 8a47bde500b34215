// The uncaught-failure report. Each piece is appended only while the whole
// report stays within kReportLimit bytes; a piece that does not fit is left
// out whole (never cut) and the later pieces are still tried, so an
// oversized message disappears but the type name survives.
#include <cstddef>
#include <string>
#include <string_view>

#include "emblemwright/frame/frame.hpp"
#include "platform.hpp"

namespace frame {
namespace {

constexpr std::size_t kReportLimit = 1999;
constexpr std::size_t kSiteColumn = 25;  // procname starts after this width

class Report {
 public:
  void append(std::string_view piece) {
    if (text_.size() + piece.size() <= kReportLimit) text_.append(piece);
  }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

std::string siteLine(const failure::RaiseSite& site) {
  std::string line(site.filename);
  if (site.line > 0) {
    line += '(';
    line += std::to_string(site.line);
    line += ')';
  }
  // At least one blank, then pad to the column.
  line.append(line.size() < kSiteColumn ? kSiteColumn - line.size() : 1, ' ');
  line += site.procname;
  line += '\n';
  return line;
}

}  // namespace

std::string formatReport(std::string_view name, std::string_view message, const failure::RaiseSite* site) {
  Report report;
  if (site != nullptr) report.append(siteLine(*site));
  report.append("Error: unhandled exception: ");
  report.append(message);
  report.append(" [");
  report.append(name);
  report.append("]\n");
  return report.take();
}

std::string formatReport(const failure::Failure& failure) {
  return formatReport(failure.name(), failure.message(), &failure.site());
}

void showErrorMessage(std::string_view text) noexcept { internal::writeToStderr(text.data(), text.size()); }

}  // namespace frame
