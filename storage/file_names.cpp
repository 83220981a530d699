/*
 * Builds file names by cutting and joining strings, without touching the disk. Two helpers read
 * the shared document's file name; the other two work on their arguments alone.
 */
#include "storage/file_names.h"

#include <cstring>

#include "platform/pmtext.h"
#include "storage/document_state.h"

std::string InDocumentFolder(const std::string& name)
{
    const std::string& document = theDocument.documentFileName;
    const size_t slash = document.find_last_of('/');
    if (slash == std::string::npos)
        return document.empty() ? name : "./" + name;
    return document.substr(0, slash + 1) + name;
}

std::string FileNameForEntry(const char* name, const char* extension)
{
    std::string shown = name ? PmDisplayUtf8(name, std::strlen(name)) : std::string();
    std::string file;
    for (char c : shown) {
        const auto u = static_cast<unsigned char>(c);
        // The unsigned copy keeps bytes from 0x80 up out of the control range, so multi-byte UTF-8
        // characters survive.
        file += u < 0x20 || c == '/' || c == 0x7F ? '_' : c;
    }
    while (!file.empty() && (file.back() == ' ' || file.back() == '.'))
        file.pop_back();
    // Hidden files and the folder names "." and ".." are no names for an export.
    while (!file.empty() && (file.front() == '.' || file.front() == ' '))
        file.erase(file.begin());
    return file.empty() ? file : file + "." + extension;
}

std::string FileNameForDocument(const char* extension)
{
    const std::string& document = theDocument.documentFileName;
    std::string name = document.substr(document.find_last_of('/') == std::string::npos ? 0 : document.find_last_of('/') + 1);
    if (name.empty())
        return name;
    const size_t dot = name.find_last_of('.');
    // A dot in first place belongs to the name: ".notes" stays whole, while "a.b.txt" loses only
    // ".txt".
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name + "." + extension;
}

std::string WithExtension(std::string path, const char* extension)
{
    const size_t slash = path.find_last_of('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    // The dot must lie inside the file name with text after it: with "txt", "my.dir/plan" becomes
    // "my.dir/plan.txt" and "plan." becomes "plan.txt".
    if (dot != std::string::npos && dot > start && dot + 1 < path.size())
        return path;
    if (path.empty() || path.back() != '.')
        path += '.';
    return path + extension;
}
