#pragma once
// quorbin-tool render: the paginated document of a template and its data,
// headless, as a PDF and/or one PNG per page.
#include <QStringList>

// Arguments after "render"; returns the exit code.
int RunRenderCommand(const QStringList& args);
// The usage lines of the command.
const char* RenderCommandUsage();
