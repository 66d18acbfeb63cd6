// resources.cpp — everything LoadIcon, LoadString and DialogBox look up, in one table.
#include "resources/resources.h"

namespace {

const IconResource Icons[] = {HourvexIcon};
const DialogTemplate Dialogs[] = {OptionsTemplate, CommentTemplate, AboutTemplate};

}  // namespace

const ResourceTable ProgramResources = {
    Icons, 1, Dialogs, 3, HelpText, HelpTextCount,
};
