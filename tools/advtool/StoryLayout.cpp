#include "advtool/StoryLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_set>
#include <utility>

#include "advtool/StoryDot.h"

namespace advtool {

namespace {

constexpr double kColumnGap = 100;  // between columns: room for arcs and their text
constexpr double kBoxGap = 20;      // between the boxes of a column
constexpr double kRowGap = 60;      // between rows of columns
constexpr double kPadding = 10;     // inside a script's frame
constexpr double kTitle = 24;       // the script's name at the top of its frame
constexpr double kArrow = 10;       // the arrowhead's length
constexpr double kMinBulge = 14;    // how far arcs stand out beside their column
constexpr double kMaxBulge = 40;
constexpr double kLoop = 30;     // how far a box's move to itself stands out
constexpr double kApart = 10;    // between curves joining the same two boxes
constexpr double kTextGap = 4;   // between a curve and its text
constexpr double kAspect = 1.6;  // width to height the rows aim at
// The text of edges is not measured: its size is reckoned from these.
constexpr double kCharWidth = 7;
constexpr double kWideCharWidth = 14;
constexpr double kTextLine = 18;
constexpr double kPointsPerInch = 72;

std::size_t Index(int i) {
    return static_cast<std::size_t>(i);
}

// Depth-first from each node in turn, as the layered layout breaks cycles:
// an edge back to a node on the current path is turned round.
std::vector<bool> BackEdges(const StoryGraph& graph, const std::vector<std::vector<int>>& out) {
    std::vector<bool> back(graph.edges.size());
    std::vector<char> state(graph.nodes.size(), 0);  // 0 new, 1 on the path, 2 done
    std::vector<std::pair<int, std::size_t>> path;   // node, next of its edges
    for (std::size_t start = 0; start < graph.nodes.size(); ++start) {
        if (state[start] != 0) continue;
        state[start] = 1;
        path.emplace_back(static_cast<int>(start), 0);
        while (!path.empty()) {
            const int node = path.back().first;
            const std::size_t next = path.back().second++;
            if (next == out[Index(node)].size()) {
                state[Index(node)] = 2;
                path.pop_back();
                continue;
            }
            const int edge = out[Index(node)][next];
            const int to = graph.edges[Index(edge)].to;
            if (state[Index(to)] == 1) {
                back[Index(edge)] = true;
            } else if (state[Index(to)] == 0) {
                state[Index(to)] = 1;
                path.emplace_back(to, 0);
            }
        }
    }
    return back;
}

// The text an edge carries: its choice text and its condition.
std::string EdgeText(const StoryEdge& edge) {
    if (edge.condition.empty()) return edge.text;
    return edge.text.empty() ? edge.condition : edge.text + "\n" + edge.condition;
}

BoxSize TextSize(const std::string& text) {
    BoxSize size;
    if (text.empty()) return size;
    double line = 0;
    size.height = kTextLine;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            size.height += kTextLine;
            line = 0;
        } else if (c < 0x80) {
            line += kCharWidth;
        } else if (c >= 0xC0) {  // the first byte of a wider character
            line += kWideCharWidth;
        }
        size.width = std::max(size.width, line);
    }
    return size;
}

Point Along(Point from, Point to, double t) {
    return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
}

// Where the ray from a box's centre towards `toward` leaves the box.
Point BoxEdge(Point centre, BoxSize box, Point toward) {
    const double dx = toward.x - centre.x;
    const double dy = toward.y - centre.y;
    double t = 1;
    if (dx != 0) t = std::min(t, box.width / 2 / std::abs(dx));
    if (dy != 0) t = std::min(t, box.height / 2 / std::abs(dy));
    return {centre.x + dx * t, centre.y + dy * t};
}

// A column: a script's boxes in script order, or the nodes of no script.
struct Column {
    std::vector<int> nodes;
    bool framed = true;  // a script's: drawn in a frame under its name
    double width = 0;    // of its widest box
    double height = 0;   // of its boxes and the gaps between them
    double OuterWidth() const { return width + (framed ? 2 * kPadding : 0); }
    double OuterHeight() const { return height + (framed ? 2 * kPadding + kTitle : 0); }
};

class ColumnLayout {
  public:
    ColumnLayout(const StoryGraph& graph, const std::vector<BoxSize>& boxes)
        : graph_(graph), boxes_(boxes) {}

    StoryLayout Run() {
        MakeColumns();
        PlaceColumns();
        // Edges between the same two boxes stand apart: each one after the
        // first bows out further or has its text further out.
        std::map<std::pair<int, int>, int> seen;
        for (const StoryEdge& edge : graph_.edges)
            layout_.edges.push_back(Route(edge, seen[{edge.from, edge.to}]++));
        return std::move(layout_);
    }

  private:
    void MakeColumns() {
        Column free;
        free.framed = false;
        for (std::size_t n = 0; n < graph_.nodes.size(); ++n)
            if (graph_.nodes[n].script.empty()) free.nodes.push_back(static_cast<int>(n));
        if (!free.nodes.empty()) columns_.push_back(std::move(free));
        for (const auto& [script, nodes] : graph_.scripts) columns_.push_back({nodes});
        columnOf_.assign(graph_.nodes.size(), {0, 0});
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            Column& column = columns_[c];
            for (std::size_t k = 0; k < column.nodes.size(); ++k) {
                const BoxSize box = boxes_[Index(column.nodes[k])];
                column.width = std::max(column.width, box.width);
                column.height += box.height + (k > 0 ? kBoxGap : 0);
                columnOf_[Index(column.nodes[k])] = {c, k};
            }
        }
    }

    // Rows of columns, left to right, about kAspect times as wide as the
    // whole is high.
    void PlaceColumns() {
        double area = 0;
        double widest = 0;
        for (const Column& c : columns_) {
            area += (c.OuterWidth() + kColumnGap) * (c.OuterHeight() + kRowGap);
            widest = std::max(widest, c.OuterWidth());
        }
        const double rowWidth = std::max(widest, std::sqrt(area * kAspect));
        layout_.nodes.resize(graph_.nodes.size());
        double x = 0, y = 0, rowHeight = 0;
        for (const Column& c : columns_) {
            if (x > 0 && x + c.OuterWidth() > rowWidth) {
                x = 0;
                y += rowHeight + kRowGap;
                rowHeight = 0;
            }
            PlaceColumn(c, x, y);
            x += c.OuterWidth() + kColumnGap;
            rowHeight = std::max(rowHeight, c.OuterHeight());
        }
    }

    void PlaceColumn(const Column& c, double left, double top) {
        if (c.framed)
            layout_.clusters.push_back(
                {{left, top}, {left + c.OuterWidth(), top + c.OuterHeight()}});
        const double inset = c.framed ? kPadding : 0;
        const double centre = left + inset + c.width / 2;
        double y = top + inset + (c.framed ? kTitle : 0);
        for (int n : c.nodes) {
            const double height = boxes_[Index(n)].height;
            layout_.nodes[Index(n)] = {centre, y + height / 2};
            y += height + kBoxGap;
        }
    }

    PlacedEdge Route(const StoryEdge& edge, int parallel) const {
        const BoxSize text = TextSize(EdgeText(edge));
        if (edge.from == edge.to) return Loop(edge.from, text, parallel);
        const auto [fromColumn, fromRow] = columnOf_[Index(edge.from)];
        const auto [toColumn, toRow] = columnOf_[Index(edge.to)];
        if (fromColumn == toColumn && toRow != fromRow + 1)
            return Arc(edge.from, edge.to, columns_[fromColumn], text, parallel);
        return Straight(edge.from, edge.to, text, parallel);
    }

    // A straight line between the boxes' edges, its text beside its middle.
    PlacedEdge Straight(int from, int to, BoxSize text, int parallel) const {
        const Point a = layout_.nodes[Index(from)];
        const Point b = layout_.nodes[Index(to)];
        PlacedEdge e;
        e.from = BoxEdge(a, boxes_[Index(from)], b);
        e.tip = BoxEdge(b, boxes_[Index(to)], a);
        const double dx = e.tip.x - e.from.x;
        const double dy = e.tip.y - e.from.y;
        const double length = std::max(std::hypot(dx, dy), 1e-9);
        e.end = {e.tip.x - dx / length * std::min(kArrow, length),
                 e.tip.y - dy / length * std::min(kArrow, length)};
        e.control1 = Along(e.from, e.end, 1.0 / 3);
        e.control2 = Along(e.from, e.end, 2.0 / 3);
        // Beside the line, on its right where it runs up or down, else
        // above; the texts of lines between the same boxes one after another
        // along them.
        const Point along = {dx / length, dy / length};
        Point normal = {-along.y, along.x};
        if (normal.x < 0 || (normal.x == 0 && normal.y > 0)) normal = {-normal.x, -normal.y};
        const double offset =
            std::abs(normal.x) * text.width / 2 + std::abs(normal.y) * text.height / 2 + kTextGap;
        const double step = parallel * (std::abs(along.x) * text.width +
                                        std::abs(along.y) * text.height + kTextGap);
        const Point middle = Along(e.from, e.tip, 0.5);
        e.label = {middle.x + normal.x * offset + along.x * step,
                   middle.y + normal.y * offset + along.y * step};
        return e;
    }

    // A move along its column past other boxes: an arc beside the column,
    // on the right going down, on the left going up, standing out further
    // the longer it is.
    PlacedEdge Arc(int from, int to, const Column& column, BoxSize text, int parallel) const {
        const Point a = layout_.nodes[Index(from)];
        const Point b = layout_.nodes[Index(to)];
        const double side = b.y > a.y ? 1 : -1;
        const double bulge =
            std::clamp(kMinBulge + 0.02 * std::abs(b.y - a.y), kMinBulge, kMaxBulge) +
            parallel * kApart;
        const double outside = a.x + side * (column.width / 2 + bulge);
        PlacedEdge e;
        e.from = {a.x + side * boxes_[Index(from)].width / 2, a.y};
        e.tip = {b.x + side * boxes_[Index(to)].width / 2, b.y};
        e.end = {e.tip.x + side * kArrow, e.tip.y};
        e.control1 = {outside, a.y};
        e.control2 = {outside, b.y};
        const double apex = (e.from.x + e.end.x) / 8 + 0.75 * outside;
        e.label = {apex + side * (text.width / 2 + kTextGap),
                   (a.y + b.y) / 2 + parallel * text.height};
        return e;
    }

    // A move to its own box: a loop on the box's right.
    PlacedEdge Loop(int node, BoxSize text, int parallel) const {
        const Point a = layout_.nodes[Index(node)];
        const BoxSize box = boxes_[Index(node)];
        const double right = a.x + box.width / 2;
        const double reach = kLoop + parallel * kApart;
        PlacedEdge e;
        e.from = {right, a.y - box.height / 4};
        e.tip = {right, a.y + box.height / 4};
        e.end = {right + kArrow, e.tip.y};
        e.control1 = {right + reach, a.y - box.height / 2 - kArrow};
        e.control2 = {right + reach, a.y + box.height / 2 + kArrow};
        e.label = {right + 0.75 * reach + text.width / 2 + kTextGap, a.y + parallel * text.height};
        return e;
    }

    const StoryGraph& graph_;
    const std::vector<BoxSize>& boxes_;
    std::vector<Column> columns_;
    std::vector<std::pair<std::size_t, std::size_t>> columnOf_;  // node -> column, row
    StoryLayout layout_;
};

// A point as DOT takes it: y upwards.
std::string DotPoint(Point p) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f,%.1f", p.x, -p.y);
    return text;
}

std::string NodeStatement(const StoryGraph& graph, const StoryLayout& layout, std::size_t n) {
    std::string out;
    DotStatement(&out, "  ", DotQuoted(graph.nodes[n].id),
                 NodeAttributes(graph.nodes[n]) + ", pos=\"" + DotPoint(layout.nodes[n]) + "\"");
    return out;
}

}  // namespace

std::size_t LayeredLayoutCost(const StoryGraph& graph) {
    const std::size_t count = graph.nodes.size();
    std::vector<std::vector<int>> out(count);
    for (std::size_t e = 0; e < graph.edges.size(); ++e)
        out[Index(graph.edges[e].from)].push_back(static_cast<int>(e));
    const std::vector<bool> back = BackEdges(graph, out);
    // The edges as turned, a node's own edges left out.
    std::vector<std::vector<int>> next(count), previous(count);
    bool text = false;
    for (std::size_t e = 0; e < graph.edges.size(); ++e) {
        const StoryEdge& edge = graph.edges[e];
        text = text || !EdgeText(edge).empty();
        if (edge.from == edge.to) continue;
        const int from = back[e] ? edge.to : edge.from;
        const int to = back[e] ? edge.from : edge.to;
        next[Index(from)].push_back(to);
        previous[Index(to)].push_back(from);
    }
    // Longest paths from the top, in an order where every edge points on.
    std::vector<long long> rank(count, 0);
    std::vector<int> order;
    std::vector<std::size_t> waiting(count);
    for (std::size_t n = 0; n < count; ++n)
        if ((waiting[n] = previous[n].size()) == 0) order.push_back(static_cast<int>(n));
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int node = order[i];
        for (int to : next[Index(node)]) {
            rank[Index(to)] = std::max(rank[Index(to)], rank[Index(node)] + 1);
            if (--waiting[Index(to)] == 0) order.push_back(to);
        }
    }
    // Then each node moves as far as its neighbours allow towards the side
    // where more of its edges lie, which shortens the edges in all: a rough
    // form of the layered layout's own ranking, which puts a label no jump
    // reaches beside the next one rather than at the top.
    for (int sweep = 0; sweep < 2; ++sweep) {
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            const auto& below = next[Index(*it)];
            if (below.size() <= previous[Index(*it)].size()) continue;
            long long lowest = rank[Index(below.front())];
            for (int to : below) lowest = std::min(lowest, rank[Index(to)]);
            rank[Index(*it)] = lowest - 1;
        }
        for (int node : order) {
            const auto& above = previous[Index(node)];
            if (above.size() <= next[Index(node)].size()) continue;
            long long highest = rank[Index(above.front())];
            for (int from : above) highest = std::max(highest, rank[Index(from)]);
            rank[Index(node)] = highest + 1;
        }
    }
    long long steps = 0;
    for (std::size_t n = 0; n < count; ++n)
        for (int to : next[n]) steps += std::max(rank[Index(to)] - rank[n], 0LL);
    return count + static_cast<std::size_t>(steps) * (text ? 2 : 1);
}

StoryGraph EndPerScript(const StoryGraph& graph) {
    std::unordered_set<std::string> ids;
    for (const StoryNode& node : graph.nodes) ids.insert(node.id);
    StoryGraph out;
    std::vector<int> moved(graph.nodes.size(), -1);  // old index -> new, -1 for an end
    auto add = [&out](StoryNode node) {
        const int index = static_cast<int>(out.nodes.size());
        if (!node.script.empty()) out.scripts[node.script].push_back(index);
        out.nodes.push_back(std::move(node));
        return index;
    };
    for (std::size_t n = 0; n < graph.nodes.size(); ++n)
        if (graph.nodes[n].kind != NodeKind::kEnd) moved[n] = add(graph.nodes[n]);
    std::map<std::string, int> ends;  // script -> its end node
    for (const StoryEdge& edge : graph.edges) {
        StoryEdge copy = edge;
        copy.from = moved[Index(edge.from)];
        copy.to = moved[Index(edge.to)];
        if (copy.from < 0) continue;  // the end leads nowhere
        if (copy.to < 0) {
            // Copies, not a reference: adding the end node may move out.nodes.
            const std::string script = out.nodes[Index(copy.from)].script;
            const bool reachable = out.nodes[Index(copy.from)].reachable;
            auto [it, added] = ends.emplace(script, 0);
            if (added) {
                StoryNode end = graph.nodes[Index(edge.to)];
                end.script = script;
                end.reachable = false;
                // An id of its own: the end's, made unique among the story's.
                end.id = "end " + script;
                while (!ids.insert(end.id).second) end.id += "'";
                it->second = add(std::move(end));
            }
            copy.to = it->second;
            if (reachable) out.nodes[Index(copy.to)].reachable = true;
        }
        out.edges.push_back(std::move(copy));
    }
    return out;
}

StoryLayout LayOutColumns(const StoryGraph& graph, const std::vector<BoxSize>& boxes) {
    return ColumnLayout(graph, boxes).Run();
}

std::string PlacedStoryDot(const StoryGraph& graph, const StoryLayout& layout) {
    std::string out = "digraph story {\n  node [shape=box];\n";
    // Each script's frame is an empty box with its name at the top, drawn
    // before the boxes it holds. Not a DOT cluster: the library's work on a
    // cluster grows with every node of the graph, so a thousand scripts
    // would cost minutes.
    std::unordered_set<std::string> ids;
    for (const StoryNode& node : graph.nodes) ids.insert(node.id);
    std::size_t cluster = 0;
    for (const auto& [script, nodes] : graph.scripts) {
        const PlacedCluster& frame = layout.clusters[cluster++];
        std::string id = "frame " + script;
        while (!ids.insert(id).second) id += "'";
        const Point centre = Along(frame.topLeft, frame.bottomRight, 0.5);
        char size[96];
        std::snprintf(size, sizeof size, "width=%.3f, height=%.3f",
                      (frame.bottomRight.x - frame.topLeft.x) / kPointsPerInch,
                      (frame.bottomRight.y - frame.topLeft.y) / kPointsPerInch);
        DotStatement(&out, "  ", DotQuoted(id),
                     "label=" + DotQuoted(script) + ", labelloc=t, fixedsize=true, " + size +
                         ", pos=\"" + DotPoint(centre) + "\"");
    }
    for (std::size_t n = 0; n < graph.nodes.size(); ++n) out += NodeStatement(graph, layout, n);
    for (std::size_t i = 0; i < graph.edges.size(); ++i) {
        const StoryEdge& edge = graph.edges[i];
        const PlacedEdge& p = layout.edges[i];
        std::string attributes = EdgeAttributes(graph, edge);
        if (!attributes.empty()) attributes += ", ";
        attributes += "pos=\"e," + DotPoint(p.tip) + " " + DotPoint(p.from) + " " +
                      DotPoint(p.control1) + " " + DotPoint(p.control2) + " " + DotPoint(p.end) +
                      "\"";
        if (!EdgeText(edge).empty()) attributes += ", lp=\"" + DotPoint(p.label) + "\"";
        DotStatement(&out, "  ",
                     DotQuoted(graph.nodes[Index(edge.from)].id) + " -> " +
                         DotQuoted(graph.nodes[Index(edge.to)].id),
                     attributes);
    }
    return out + "}\n";
}

}  // namespace advtool
