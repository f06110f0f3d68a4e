/*
 * Builds a failed check's text from its translated key and fills it as result.fill says.
 */
#include "rules/checks/check_result.h"

#include "i18n/language.h"

std::string MessageText(const CheckResult& result) {
  if (result.passed) return {};
  std::string text = TranslateText(result.messageKey);
  switch (result.fill) {
    case MessageFill::kNone:
      return text;
    case MessageFill::kRange:
      return FillRange(std::move(text), result.rangeMin, result.rangeMax);
    case MessageFill::kFieldLabel:
      // The label is translated on its own and placed in front of the message.
      return TranslateText(result.labelKey) + " " + text;
  }
  // This is reached only for a fill value outside the enum.
  return text;
}
