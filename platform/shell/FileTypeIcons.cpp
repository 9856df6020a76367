#include "platform/shell/FileTypeIcons.h"

#include "platform/base/Environment.h"

#include <gio/gio.h>

namespace dcs {

namespace {

void AddNames(GIcon* Icon, std::vector<std::string>& Names)
{
    if (!Icon || !G_IS_THEMED_ICON(Icon))
        return;
    static constexpr std::string_view kSymbolic = "-symbolic";
    for (const gchar* const* n = g_themed_icon_get_names(G_THEMED_ICON(Icon)); n && *n; ++n) {
        const std::string_view name(*n);
        if (name.size() < kSymbolic.size() || name.substr(name.size() - kSymbolic.size()) != kSymbolic)
            Names.emplace_back(name);
    }
}

}  // namespace

std::vector<std::string> FileIconNames(const std::string& Name)
{
    std::vector<std::string> names;
    if (Name.empty())
        return names;
    const std::string path = FileSystemPath(Name);
    // The local file system alone: the desktop's default lookup may load modules that
    // start a session bus connection and threads of their own, for remote locations this
    // program never names.
    GFile* file = g_vfs_get_file_for_path(g_vfs_get_local(), path.c_str());
    GFileInfo* info = file ? g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_ICON, G_FILE_QUERY_INFO_NONE,
                                               nullptr, nullptr)
                           : nullptr;
    if (info) {
        AddNames(g_file_info_get_icon(info), names);
        g_object_unref(info);
    } else {
        gboolean uncertain = false;
        gchar* type = g_content_type_guess(path.c_str(), nullptr, 0, &uncertain);
        if (type) {
            GIcon* icon = g_content_type_get_icon(type);
            AddNames(icon, names);
            if (icon)
                g_object_unref(icon);
            g_free(type);
        }
    }
    if (file)
        g_object_unref(file);
    return names;
}

}  // namespace dcs
