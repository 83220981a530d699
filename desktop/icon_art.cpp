// Draws the desktop icons as SVG: the program's icon (the yellow notepad of its 16-pixel
// window icon, with its rings and ruled lines) and the document type's icon (a sheet with
// a folded corner that carries the notepad). Each pixel size gets its own drawing whose
// straight edges fall on whole pixels, so every rendered size is sharp, not a scaled copy;
// "scalable" is the large drawing without pixel snapping, for the theme's SVG.
//
//   icon_art app|document 16|22|32|48|64|128|256|scalable OUTPUT.svg
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

constexpr const char* kBorder = "#000000";
constexpr const char* kPaper = "#F2D16B";
constexpr const char* kRule = "#3465A4";
constexpr const char* kRing = "#2E3436";
constexpr const char* kSheet = "#FFFFFF";
constexpr const char* kSheetEdge = "#555753";
constexpr const char* kFold = "#D3D7CF";

struct Canvas {
    int size = 0;
    bool snap = true;
    std::string body;

    // Design units: the 16 by 16 grid of the window icon.
    double unit() const { return size / 16.0; }
    double at(double units) const { return snap ? std::round(units * unit()) : units * unit(); }
    // The top of a bar `height` pixels high centred on a design row.
    double bar(double centreUnits, double height) const
    {
        const double top = centreUnits * unit() - height / 2;
        return snap ? std::round(top) : top;
    }
    // A thickness of at least one pixel, growing with the size at `per` pixels a pixel.
    double thick(double per) const { return snap ? std::max(1.0, std::round(size / per)) : std::max(1.0, size / per); }

    void rect(double x, double y, double w, double h, const char* fill, double radius = 0)
    {
        char buf[256];
        std::snprintf(buf, sizeof buf, "  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\"%s fill=\"%s\"/>\n", x, y, w,
                      h, radius > 0 ? (" rx=\"" + fmt(radius) + "\"").c_str() : "", fill);
        body += buf;
    }
    void path(const std::string& d, const char* fill)
    {
        body += "  <path d=\"" + d + "\" fill=\"" + fill + "\"/>\n";
    }
    static std::string fmt(double v)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
};

// A framed notepad in the box [x0, x1) by [y0, y1) (pixels), ruled on the given design rows.
void notepad(Canvas& c, double x0, double y0, double x1, double y1, double border, std::initializer_list<double> rules,
             double ruleLeft, double ruleRight, double ruleThick)
{
    const double radius = c.size >= 48 ? border : 0;
    c.rect(x0, y0, x1 - x0, y1 - y0, kBorder, radius);
    c.rect(x0 + border, y0 + border, x1 - x0 - 2 * border, y1 - y0 - 2 * border, kPaper, radius / 2);
    for (double row : rules)
        c.rect(ruleLeft, c.bar(row, ruleThick), ruleRight - ruleLeft, ruleThick, kRule);
}

void drawApp(Canvas& c)
{
    const double border = c.thick(32);
    const double x0 = c.at(2), x1 = c.at(14), y0 = c.at(1), y1 = c.at(15);
    notepad(c, x0, y0, x1, y1, border, {4.5, 7.5, 10.5}, c.at(5), c.at(12), c.thick(20));
    // Four rings bind the left edge: at 16 pixels two pixels wide and one high, as drawn in
    // the window icon; larger, rounded bars that reach over the edge onto the paper.
    const bool small = c.size < 32, round = c.size >= 48;
    const double ringH = c.thick(16), ringL = c.at(1), ringR = small ? x0 + border : c.at(3.5);
    for (double row : {3.5, 6.5, 9.5, 12.5})
        c.rect(ringL, c.bar(row, ringH), ringR - ringL, ringH, small ? kBorder : kRing, round ? ringH / 2 : 0);
}

void drawDocument(Canvas& c)
{
    const double edge = c.thick(32);
    const double x0 = c.at(2), x1 = c.at(14), y0 = c.at(0.5), y1 = c.at(15.5);
    const double fold = c.at(4);
    auto sheet = [&](double inset) {
        const double a = x0 + inset, b = x1 - inset, t = y0 + inset, u = y1 - inset, f = fold - inset * 0.4142;
        return "M" + Canvas::fmt(a) + "," + Canvas::fmt(t) + " H" + Canvas::fmt(b - f) + " L" + Canvas::fmt(b) + "," +
               Canvas::fmt(t + f) + " V" + Canvas::fmt(u) + " H" + Canvas::fmt(a) + " Z";
    };
    c.path(sheet(0), kSheetEdge);
    c.path(sheet(edge), kSheet);
    // The folded corner.
    const std::string foldPath = "M" + Canvas::fmt(x1 - fold) + "," + Canvas::fmt(y0) + " V" +
                                 Canvas::fmt(y0 + fold) + " H" + Canvas::fmt(x1) + " Z";
    c.path(foldPath, kSheetEdge);
    const std::string foldInner = "M" + Canvas::fmt(x1 - fold + edge) + "," + Canvas::fmt(y0 + edge * 2.4142) +
                                  " V" + Canvas::fmt(y0 + fold - edge) + " H" + Canvas::fmt(x1 - edge * 2.4142) + " Z";
    c.path(foldInner, kFold);
    // The notepad on the sheet, below the fold.
    const double border = c.thick(32);
    const double px0 = c.at(4), px1 = c.at(12), py0 = c.at(6), py1 = c.at(14);
    notepad(c, px0, py0, px1, py1, border, {8.5, 11.5}, c.at(6), c.at(10), c.thick(24));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || (std::strcmp(argv[1], "app") != 0 && std::strcmp(argv[1], "document") != 0)) {
        std::fprintf(stderr, "usage: icon_art app|document SIZE|scalable OUTPUT.svg\n");
        return 2;
    }
    Canvas c;
    if (std::strcmp(argv[2], "scalable") == 0) {
        c.size = 256;
        c.snap = false;
    } else {
        c.size = std::atoi(argv[2]);
        if (c.size < 16 || c.size > 1024) {
            std::fprintf(stderr, "icon_art: size %s is not between 16 and 1024\n", argv[2]);
            return 2;
        }
    }
    if (argv[1][0] == 'a')
        drawApp(c);
    else
        drawDocument(c);
    std::FILE* out = std::fopen(argv[3], "w");
    if (!out) {
        std::perror(argv[3]);
        return 1;
    }
    std::fprintf(out,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n%s</svg>\n",
                 c.size, c.size, c.size, c.size, c.body.c_str());
    if (std::fclose(out) != 0) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}
