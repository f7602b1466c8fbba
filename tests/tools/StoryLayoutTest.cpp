#include "advtool/StoryLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "advtool/StoryGraph.h"

namespace {

using namespace advtool;

// Three scripts with each kind of move the columns draw: a jump past two
// labels (an arc down), a jump of a label to itself (a loop), a fall-through
// to the next label (a short line), two choices of one label to the same
// earlier label (arcs up, apart), a choice and a load to other columns, and
// two scripts that end, one of them in two places.
const std::vector<ScriptSource> kScripts = {
    {"SCP\\second.scp", "if( $[1] == 1 ){\r\n@load nothere\r\n}\r\n", true},
    {"SCP\\startup.scp",
     "@jump *c\r\n"
     "a:\r\n"
     "if( $[1] == 1 ){\r\n"
     "@jump *a\r\n"
     "}\r\n"
     "b:\r\n"
     "@select {\r\n"
     "yes,*a\r\n"
     "no,*a\r\n"
     "}\r\n"
     "c:\r\n"
     "@select {\r\n"
     "go,second\r\n"
     "stay,*b\r\n"
     "}\r\n",
     true},
    {"SCP\\third.scp", "x:\r\n@QUIT_TO_OP\r\ny:\r\n", true},
};

// Sizes such as the graph library gives: wider for longer names.
std::vector<BoxSize> Boxes(const StoryGraph& graph) {
    std::vector<BoxSize> boxes;
    for (const StoryNode& node : graph.nodes)
        boxes.push_back({40 + 7.0 * static_cast<double>(node.id.size()),
                         node.kind == NodeKind::kLabel ? 36.0 : 50.0});
    return boxes;
}

// How far a point lies from a box's outline (0 on it).
double OffOutline(Point p, Point centre, BoxSize box) {
    return std::abs(std::max(std::abs(p.x - centre.x) - box.width / 2,
                             std::abs(p.y - centre.y) - box.height / 2));
}

bool Overlap(Point a, BoxSize sa, Point b, BoxSize sb) {
    return std::abs(a.x - b.x) < (sa.width + sb.width) / 2 &&
           std::abs(a.y - b.y) < (sa.height + sb.height) / 2;
}

bool Inside(Point p, BoxSize box, const PlacedCluster& frame) {
    return p.x - box.width / 2 >= frame.topLeft.x && p.x + box.width / 2 <= frame.bottomRight.x &&
           p.y - box.height / 2 >= frame.topLeft.y && p.y + box.height / 2 <= frame.bottomRight.y;
}

class StoryLayoutTest : public ::testing::Test {
  protected:
    StoryGraph graph_ = EndPerScript(BuildStoryGraph(kScripts));
    std::vector<BoxSize> boxes_ = Boxes(graph_);
    StoryLayout layout_ = LayOutColumns(graph_, boxes_);

    int Node(const std::string& id) const {
        for (std::size_t n = 0; n < graph_.nodes.size(); ++n)
            if (graph_.nodes[n].id == id) return static_cast<int>(n);
        ADD_FAILURE() << "no node " << id;
        return 0;
    }
    Point At(int n) const { return layout_.nodes[static_cast<std::size_t>(n)]; }
    BoxSize Box(int n) const { return boxes_[static_cast<std::size_t>(n)]; }
};

TEST_F(StoryLayoutTest, EachScriptEndsInAnEndOfItsOwn) {
    const StoryGraph whole = BuildStoryGraph(kScripts);
    EXPECT_EQ(graph_.edges.size(), whole.edges.size());
    std::set<std::string> ids;
    std::set<std::string> ended;
    for (const StoryNode& node : graph_.nodes) {
        EXPECT_TRUE(ids.insert(node.id).second) << node.id;
        if (node.kind == NodeKind::kEnd) {
            EXPECT_EQ(node.label, "");
            EXPECT_TRUE(ended.insert(node.script).second) << node.script;
        }
    }
    EXPECT_EQ(ended, (std::set<std::string>{"second.scp", "third.scp"}));
    for (const StoryEdge& edge : graph_.edges) {
        const StoryNode& to = graph_.nodes[static_cast<std::size_t>(edge.to)];
        if (to.kind == NodeKind::kEnd) {
            EXPECT_EQ(graph_.nodes[static_cast<std::size_t>(edge.from)].script, to.script);
        }
    }
}

TEST_F(StoryLayoutTest, BoxesStayInTheirFramesAndApart) {
    ASSERT_EQ(layout_.clusters.size(), graph_.scripts.size());
    std::size_t frame = 0;
    for (const auto& [script, nodes] : graph_.scripts) {
        SCOPED_TRACE(script);
        for (int n : nodes)
            EXPECT_TRUE(Inside(At(n), Box(n), layout_.clusters[frame])) << graph_.nodes[n].id;
        for (std::size_t other = 0; other < frame; ++other) {
            const PlacedCluster& a = layout_.clusters[frame];
            const PlacedCluster& b = layout_.clusters[other];
            EXPECT_TRUE(a.topLeft.x >= b.bottomRight.x || b.topLeft.x >= a.bottomRight.x ||
                        a.topLeft.y >= b.bottomRight.y || b.topLeft.y >= a.bottomRight.y);
        }
        ++frame;
        // A script's boxes stand in script order, one below the other.
        for (std::size_t k = 1; k < nodes.size(); ++k)
            EXPECT_LT(At(nodes[k - 1]).y, At(nodes[k]).y);
    }
    for (int a = 0; a < static_cast<int>(graph_.nodes.size()); ++a)
        for (int b = 0; b < a; ++b)
            EXPECT_FALSE(Overlap(At(a), Box(a), At(b), Box(b)))
                << graph_.nodes[a].id << " and " << graph_.nodes[b].id;
}

TEST_F(StoryLayoutTest, EdgesRunFromOutlineToOutline) {
    ASSERT_EQ(layout_.edges.size(), graph_.edges.size());
    for (std::size_t i = 0; i < graph_.edges.size(); ++i) {
        const StoryEdge& edge = graph_.edges[i];
        const PlacedEdge& e = layout_.edges[i];
        SCOPED_TRACE(graph_.nodes[edge.from].id + " -> " + graph_.nodes[edge.to].id);
        EXPECT_LT(OffOutline(e.from, At(edge.from), Box(edge.from)), 0.01);
        EXPECT_LT(OffOutline(e.tip, At(edge.to), Box(edge.to)), 0.01);
        const double arrow = std::hypot(e.tip.x - e.end.x, e.tip.y - e.end.y);
        EXPECT_GT(arrow, 0);
        EXPECT_LE(arrow, 10.01);
    }
}

// Moves along a column past other boxes bow out beside it (right going
// down, left going up), clear of every box of the column; moves between the
// same two boxes stand apart.
TEST_F(StoryLayoutTest, ArcsPassBesideTheirColumn) {
    const std::vector<int>& column = graph_.scripts.at("startup.scp");
    double left = 1e9, right = -1e9;
    for (int n : column) {
        left = std::min(left, At(n).x - Box(n).width / 2);
        right = std::max(right, At(n).x + Box(n).width / 2);
    }
    const int start = Node("startup.scp"), a = Node("startup.scp:a"), b = Node("startup.scp:b"),
              c = Node("startup.scp:c");
    std::vector<const PlacedEdge*> bToA;
    for (std::size_t i = 0; i < graph_.edges.size(); ++i) {
        const StoryEdge& edge = graph_.edges[i];
        const PlacedEdge& e = layout_.edges[i];
        if (edge.from == start && edge.to == c) {
            EXPECT_GT(std::min(e.control1.x, e.control2.x), right);  // down past a and b
        } else if ((edge.from == b && edge.to == a) || (edge.from == c && edge.to == b)) {
            EXPECT_LT(std::max(e.control1.x, e.control2.x), left);  // up
            if (edge.from == b) bToA.push_back(&e);
        } else if (edge.from == a && edge.to == a) {
            EXPECT_GT(std::min(e.control1.x, e.control2.x), At(a).x + Box(a).width / 2);
        }
    }
    ASSERT_EQ(bToA.size(), 2u);
    EXPECT_NE(bToA[0]->control1.x, bToA[1]->control1.x);
    EXPECT_NE(bToA[0]->label.y, bToA[1]->label.y);
}

// The layered layout's work: within the budget for small stories and for a
// story of 200 labels that jump a few labels on (with a label after each
// choice that no jump reaches, which the layout ranks beside the next one),
// beyond it for the shapes that made the layout take minutes.
TEST(StoryLayoutCost, BudgetSeparatesSmallStoriesFromSlowOnes) {
    EXPECT_LE(LayeredLayoutCost(BuildStoryGraph(kScripts)), kLayeredLayoutBudget);
    std::vector<ScriptSource> chapters;
    for (int s = 0; s < 10; ++s) {
        std::string script;
        for (int i = 0; i < 20; ++i) {
            const std::string next = std::to_string(std::min(i + 1 + i % 4, 19));
            script +=
                "l" + std::to_string(i) + ":\r\nif( $[1] == 1 ){\r\n@jump *l" + next + "\r\n}\r\n";
            if (i % 10 == 5)
                script += "@select {\r\na,*l" + next + "\r\nb,*l19\r\n}\r\nafter" +
                          std::to_string(i) + ":\r\n";
        }
        script += "@load c" + std::to_string(s + 1) + "\r\n";
        chapters.push_back(
            {"SCP\\" + std::string(s == 0 ? "startup" : "c" + std::to_string(s)) + ".scp", script,
             true});
    }
    EXPECT_LE(LayeredLayoutCost(BuildStoryGraph(chapters)), kLayeredLayoutBudget);

    std::string crossing, chain;
    for (int i = 0; i < 100; ++i)
        crossing += "l" + std::to_string(i) + ":\r\nif( $[1] == 1 ){\r\n@jump *l" +
                    std::to_string(i * 37 % 100) + "\r\n}\r\n";
    for (int i = 0; i < 5000; ++i)
        chain += "l" + std::to_string(i) + ":\r\n@jump *l" + std::to_string(i + 1) + "\r\n";
    EXPECT_GT(LayeredLayoutCost(BuildStoryGraph({{"SCP\\startup.scp", crossing, true}})),
              kLayeredLayoutBudget);
    EXPECT_GT(LayeredLayoutCost(BuildStoryGraph({{"SCP\\startup.scp", chain, true}})),
              kLayeredLayoutBudget);
}

}  // namespace
