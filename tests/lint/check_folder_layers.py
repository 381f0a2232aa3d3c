#!/usr/bin/env python3
"""Fails when the quoted includes under core/ and app/ make two folders depend on each other, at
any depth (a folder stands for everything under it at the shallower depths), or when a folder
includes one from a higher layer of folder_layers.txt. Prints the include lines at fault.

    tests/lint/check_folder_layers.py <source root> [layers file]
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"|Q_MOC_INCLUDE\(\s*"([^"]+)"\s*\)')
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.mm')
TOP_FOLDERS = ('core', 'app')


def read_layers(path):
    """[(prefix, rank)], rank 0 being the top layer."""
    layers = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.split('#', 1)[0].split()
            if line:
                layers.append(line)
    return [(prefix.rstrip('/'), rank) for rank, line in enumerate(layers) for prefix in line]


def layer_of(folder, layers):
    best = None
    for prefix, rank in layers:
        if folder == prefix or folder.startswith(prefix + '/'):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, rank)
    return best


def folder_includes(root):
    """[(from folder, to folder, "path:line: text")] for includes that cross folders."""
    found = []
    for top in TOP_FOLDERS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                folder = os.path.dirname(rel)
                with open(path, encoding='utf-8', errors='replace') as f:
                    for number, text in enumerate(f, 1):
                        match = INCLUDE.search(text)
                        if not match:
                            continue
                        target = match.group(1) or match.group(2)
                        if not target.startswith(tuple(t + '/' for t in TOP_FOLDERS)):
                            continue  # beside the file, generated, or outside the libraries
                        to = os.path.dirname(target)
                        if to != folder:
                            found.append((folder, to, '%s:%d: %s' % (rel, number, text.strip())))
    return found


def cut(folder, depth):
    return '/'.join(folder.split('/')[:depth])


def cycles(edges):
    """Strongly connected groups of more than one node (Tarjan, iterative)."""
    graph = {}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)
        graph.setdefault(b, set())
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph[child]))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = set()
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.add(member)
                    if member == node:
                        break
                if len(group) > 1:
                    groups.append(group)
    return groups


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..')
    layers_path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__),
                                                                     'folder_layers.txt')
    layers = read_layers(layers_path)
    includes = folder_includes(root)
    problems = 0

    depth = max((len(f.split('/')) for a, b, _ in includes for f in (a, b)), default=0)
    reported = set()
    for d in range(1, depth + 1):
        edges = {(cut(a, d), cut(b, d)) for a, b, _ in includes if cut(a, d) != cut(b, d)}
        for group in cycles(edges):
            lines = tuple(line for a, b, line in includes
                          if cut(a, d) in group and cut(b, d) in group and cut(a, d) != cut(b, d))
            if lines in reported:
                continue
            reported.add(lines)
            problems += 1
            print('folder cycle between %s:' % ', '.join(sorted(group)))
            for line in lines:
                print('  ' + line)

    unlisted = set()
    for a, b, line in includes:
        la, lb = layer_of(a, layers), layer_of(b, layers)
        for folder, layer in ((a, la), (b, lb)):
            if layer is None and folder not in unlisted:
                unlisted.add(folder)
                problems += 1
                print('folder %s is in no layer of %s' % (folder, layers_path))
        if la and lb and lb[1] < la[1]:
            problems += 1
            print('include against the layer order (%s above %s):\n  %s' % (lb[0], la[0], line))

    folders = {f for a, b, _ in includes for f in (a, b)}
    if problems:
        print('%d problem(s) in the includes between folders' % problems)
        return 1
    print('%d folders, %d includes between them: no folder cycle, no include against the layers'
          % (len(folders), len(includes)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
